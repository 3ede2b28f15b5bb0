// ASCII-only character steps for protocol and file-format text (file system type names,
// locale names, extensions, escapes), where Unicode case rules must not apply.
#pragma once

#include <string>
#include <string_view>

namespace qf {

inline constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `text` with A..Z lowered and every other byte kept.
inline std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = ascii_lower(c);
    return lower;
}

// The value of one hexadecimal digit (either case), or -1.
inline constexpr int hex_digit_value(char32_t c) {
    if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
    if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
    return -1;
}

inline constexpr char UPPER_HEX_DIGITS[] = "0123456789ABCDEF";

}  // namespace qf
