// The Unicode White_Space property, wider than JSON's or C's white space: U+0009..U+000D,
// U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
#pragma once

#include <string_view>

namespace qf {

bool is_white_space(char32_t c);

// `text` without White_Space characters at both ends; ill-formed UTF-8 counts as text.
std::string_view trim_white_space(std::string_view text);

}  // namespace qf
