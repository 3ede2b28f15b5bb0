/*
 * Handles text in two ways: whole strings pass through ICU's UTF-16 form and back, while checking,
 * trimming and collecting step through the UTF-8 bytes with one shared decoder. That decoder moves
 * forward on every call, which is what ends the loops built on it.
 */
#include "core/unicode_text.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace qf {

namespace {

icu::UnicodeString from_utf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

}  // namespace

std::string lower_full(std::string_view text) {
    icu::UnicodeString wide = from_utf8(text);
    // The root locale keeps "I" becoming "i" even on a system set to Turkish.
    wide.toLower(icu::Locale::getRoot());
    std::string out;
    wide.toUTF8String(out);
    return out;
}

std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    from_utf8(bytes).toUTF8String(out);
    return out;
}

char32_t next_code_point(std::string_view text, std::size_t& pos) {
    // A code point takes at most four bytes, so a short window keeps ICU's int32_t offsets safe.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data() + pos);
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size() - pos, 4));
    std::int32_t i = 0;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    pos += static_cast<std::size_t>(i);
    // ICU reports an ill-formed sequence as a negative value. A real U+FFFD in the text stays
    // distinct from it and counts as valid.
    return c < 0 ? INVALID_CODE_POINT : static_cast<char32_t>(c);
}

bool is_valid_utf8(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (next_code_point(text, pos) == INVALID_CODE_POINT) return false;
    }
    return true;
}

void append_utf8(std::string& out, char32_t code_point) {
    std::uint8_t buffer[U8_MAX_LENGTH];
    std::int32_t length = 0;
    // This macro checks nothing, so the caller must pass a Unicode scalar value.
    U8_APPEND_UNSAFE(buffer, length, static_cast<UChar32>(code_point));
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

bool is_white_space(char32_t c) {
    return c != INVALID_CODE_POINT && u_isUWhiteSpace(static_cast<UChar32>(c)) != 0;
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t pos = start;
        if (!is_white_space(next_code_point(text, pos))) break;
        start = pos;
    }
    // Scans forward and remembers the end of the last character that is not white space. For "  a
    // b " `start` is 2 and `end` is 5, giving "a b"; text of white space alone gives an empty
    // view.
    std::size_t end = start;
    for (std::size_t pos = start; pos < text.size();) {
        if (!is_white_space(next_code_point(text, pos))) end = pos;
    }
    return text.substr(start, end - start);
}

void add_code_points(std::string_view text, std::vector<char32_t>& out) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Bytes below 0x80 never occur inside a multi-byte sequence, so they can be skipped
        // without decoding.
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const char32_t cp = next_code_point(text, pos);
        out.push_back(cp == INVALID_CODE_POINT ? U'\uFFFD' : cp);
    }
}

}  // namespace qf
