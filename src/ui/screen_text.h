// File names and other outside text as they reach the screen: only ever as plain text, never
// as a format string or a widget label, so a "%" or "##" in a name shows as typed; names that
// do not fit are cut to one line with "…".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct ImFont;

namespace qf {

// Valid UTF-8 for display, in the order it is seen: emoji become their atlas slots (see
// core/glyph_slot.h); invalid sequences, control characters (C0, DEL, C1) and other characters
// beyond 16 bits become one U+FFFD each; the invisible emoji joiner and style selectors go; a
// text with right-to-left letters has its Arabic joined and its runs reordered for
// left-to-right drawing.
std::string screen_text(std::string_view bytes);

// Draws `bytes` as one line of plain text at the cursor (after screen_text).
void draw_plain_text(std::string_view bytes);

// `text` whole when it fits in `max_width` pixels at `font_size` pixels; otherwise its longest
// leading run of characters followed by "…" that fits; empty when not even "…" fits. For texts
// already laid out for the screen that hold no right-to-left letters (the program's own words);
// outside text goes through fit_screen_text.
std::string fit_text(const ImFont& font, float font_size, std::string_view text, float max_width);

// Outside text (a name, a path) as screen text that fits `max_width` pixels: screen_text of it
// whole when that fits; otherwise the longest run of its characters from its start in reading
// order, with "…" after it, and only then laid out, so a right-to-left name keeps its beginning
// and the "…" stands at its end. Empty when not even "…" fits.
std::string fit_screen_text(const ImFont& font, float font_size, std::string_view bytes, float max_width);

// As fit_screen_text, but a cut text keeps at least `min_chars` characters and drops white space
// before the "…"; nothing when that does not fit.
std::optional<std::string> cut_screen_text(const ImFont& font, float font_size, std::string_view bytes,
                                           float max_width, std::size_t min_chars);

}  // namespace qf
