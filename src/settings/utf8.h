// Walking and building UTF-8 text one code point at a time (ICU's decoder underneath).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qf {

// The code point at `pos`, advancing `pos` past it. An ill-formed sequence (a stray byte,
// an overlong form, a surrogate, a truncated sequence) gives -1 and advances past its
// longest ill-formed prefix, at least one byte. `pos` must be before the end.
char32_t next_code_point(std::string_view text, std::size_t& pos);
inline constexpr char32_t INVALID_CODE_POINT = static_cast<char32_t>(-1);

bool is_valid_utf8(std::string_view text);

// Appends a Unicode scalar value (not a surrogate, at most U+10FFFF) in UTF-8.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace qf
