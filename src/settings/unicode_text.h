// The few Unicode services the text tables and locale names need: UTF-8 decoding one
// character at a time, the White_Space property, and trimming by it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qf {

// Decodes the character at `pos` and advances `pos` past it. Nothing (and `pos`
// unchanged) at the end of the text or at a byte sequence that is not well-formed UTF-8.
std::optional<char32_t> next_utf8_char(std::string_view text, std::size_t& pos);

void append_utf8(std::string& out, char32_t c);

bool is_valid_utf8(std::string_view text);

// The Unicode White_Space property: U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_white_space(char32_t c);

// `text` (valid UTF-8) without White_Space characters at both ends.
std::string_view trim_white_space(std::string_view text);

}  // namespace qf
