// Texts of the stored settings: double quotes around the characters, with backslash escapes
// for everything that would be invisible, ambiguous or unsafe to show as itself.
#pragma once

#include <string>
#include <string_view>

namespace qf {

// True for the characters written as "\u{...}": controls, private use, white space other
// than U+0020, format characters, default-ignorables, grapheme extenders (but for the
// halfwidth sound marks U+FF9E and U+FF9F) and unassigned code points. NUL, tab, line feed
// and carriage return have short escapes of their own.
bool needs_code_point_escape(char32_t code_point);

// Appends `text` in double quotes, escaped. A byte sequence that is not UTF-8 is written as
// U+FFFD, so the stored text is always UTF-8 that reads back.
void append_quoted_text(std::string& out, std::string_view text);

}  // namespace qf
