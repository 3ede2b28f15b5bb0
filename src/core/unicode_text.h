// The one set of text helpers of every layer: text forms of byte strings (names keep the
// file system's exact bytes and become text only where they are shown, compared as text or
// stored), UTF-8 one code point at a time, and the Unicode White_Space property. ICU underneath.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

// Full Unicode lower-casing of UTF-8 text (one character may become several; a capital
// sigma at the end of a word becomes the final small sigma). Invalid bytes become U+FFFD.
std::string lower_full(std::string_view text);

// The bytes as valid UTF-8: every invalid sequence becomes U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// The code point at `pos`, advancing `pos` past it. An ill-formed sequence (a stray byte,
// an overlong form, a surrogate, a truncated sequence) gives INVALID_CODE_POINT and advances
// past its longest ill-formed prefix, at least one byte. `pos` must be before the end.
char32_t next_code_point(std::string_view text, std::size_t& pos);
inline constexpr char32_t INVALID_CODE_POINT = static_cast<char32_t>(-1);

bool is_valid_utf8(std::string_view text);

// Adds the non-ASCII code points of `text` to `out` (invalid bytes add U+FFFD).
void add_code_points(std::string_view text, std::vector<char32_t>& out);

// Appends a Unicode scalar value (not a surrogate, at most U+10FFFF) in UTF-8.
void append_utf8(std::string& out, char32_t code_point);

// The Unicode White_Space property, wider than JSON's or C's white space: U+0009..U+000D,
// U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_white_space(char32_t c);

// `text` without White_Space characters at both ends; ill-formed UTF-8 counts as text.
std::string_view trim_white_space(std::string_view text);

}  // namespace qf
