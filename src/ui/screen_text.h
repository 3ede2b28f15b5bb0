// File names and other outside text as they reach the screen: only ever as plain text, never
// as a format string or a widget label, so a "%" or "##" in a name shows as typed; names that
// do not fit are cut to one line with "…".
#pragma once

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
// leading run of characters followed by "…" that fits; empty when not even "…" fits.
std::string fit_text(const ImFont& font, float font_size, std::string_view text, float max_width);

}  // namespace qf
