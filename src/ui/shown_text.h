// Names as they are shown: valid UTF-8 without control characters, cut to a width with "…".
// A name is never an ImGui format string or widget label; draw it with TextUnformatted or
// ImDrawList::AddText.
#pragma once

#include <string>
#include <string_view>

struct ImFont;

namespace qf {

// The bytes as text for the screen: invalid UTF-8 and every control character (C0, DEL, C1)
// become U+FFFD.
std::string shown_text(std::string_view bytes);

// `text` whole when it fits in `max_width` pixels at `font_size` pixels; otherwise its longest
// leading run of characters followed by "…" that fits; empty when not even "…" fits.
std::string fit_text(const ImFont& font, float font_size, std::string_view text, float max_width);

}  // namespace qf
