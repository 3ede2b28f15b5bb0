// Characters beyond 16 bits in a text box. Dear ImGui 1.86 edits text as 16-bit characters and
// turns any character above U+FFFF into U+FFFD, so typed or pasted emoji would be lost. Such
// characters reach the box on 16-bit stand-ins in the private-use area instead, and the box's
// text is turned back into the real characters where it is used: emoji on their atlas slots
// (core/glyph_slot.h), so the box draws them; any other character beyond 16 bits, and a
// private-use character of the text itself, on a slot of its own from U+EB00 up, kept here for
// the run. A text that went in comes back byte for byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qf {

struct WideText {
    std::vector<char32_t> extra;  // the character on stand-in U+EB00 + i
};

inline constexpr char32_t WIDE_STAND_IN_FIRST = 0xEB00;
inline constexpr char32_t WIDE_STAND_IN_LAST = 0xF8FF;

// Valid UTF-8 text as the box holds it: every character within 16 bits. Invalid bytes become
// U+FFFD.
std::string to_box_text(WideText& wide, std::string_view utf8);

// The box's text as the real characters.
std::string from_box_text(const WideText& wide, std::string_view box);

}  // namespace qf
