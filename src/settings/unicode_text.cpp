/*
 * Decodes, encodes, validates and trims UTF-8 on top of ICU's macros. Validation and trimming both
 * loop over next_utf8_char and depend on it advancing pos on success and leaving it alone on
 * failure.
 */
#include "settings/unicode_text.h"

#include <cstdint>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace qf {

std::optional<char32_t> next_utf8_char(std::string_view text, std::size_t& pos) {
    if (pos >= text.size()) {
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::int32_t i = static_cast<std::int32_t>(pos);
    const std::int32_t length = static_cast<std::int32_t>(text.size());
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    // U8_NEXT reports ill-formed bytes as a negative value but has moved i by then, so pos is
    // written only after this check.
    if (c < 0) {
        return std::nullopt;
    }
    pos = static_cast<std::size_t>(i);
    return static_cast<char32_t>(c);
}

void append_utf8(std::string& out, char32_t c) {
    char buf[U8_MAX_LENGTH];
    std::int32_t length = 0;
    // This macro checks nothing: c must be a Unicode scalar value, which fits the buffer in at
    // most four bytes.
    U8_APPEND_UNSAFE(buf, length, static_cast<UChar32>(c));
    out.append(buf, static_cast<std::size_t>(length));
}

bool is_valid_utf8(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!next_utf8_char(text, pos)) {
            return false;
        }
    }
    return true;
}

bool is_white_space(char32_t c) {
    return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0;
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t start = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto c = next_utf8_char(text, pos);
        if (!c || !is_white_space(*c)) {
            break;
        }
        start = pos;
    }
    // end follows the last character that is not white space, so inner spaces survive: " a b "
    // gives start 1 and end 4. With nothing but white space it stays at start and the result is
    // empty.
    std::size_t end = start;
    pos = start;
    while (pos < text.size()) {
        const auto c = next_utf8_char(text, pos);
        if (!c) {
            // The decoder cannot get past ill-formed bytes, so the whole rest is kept, trailing
            // white space included.
            end = text.size();
            break;
        }
        if (!is_white_space(*c)) {
            end = pos;
        }
    }
    return text.substr(start, end - start);
}

}  // namespace qf
