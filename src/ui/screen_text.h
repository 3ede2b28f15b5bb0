// File names and other outside text as they reach the screen: only ever as plain text, never
// as a format string or a widget label, so a "%" or "##" in a name shows as typed.
#pragma once

#include <string>
#include <string_view>

namespace qf {

// Valid UTF-8 for display: invalid sequences and control characters (C0, DEL, C1) become
// U+FFFD, everything else is kept.
std::string screen_text(std::string_view bytes);

// Draws `bytes` as one line of plain text at the cursor (after screen_text).
void draw_plain_text(std::string_view bytes);

}  // namespace qf
