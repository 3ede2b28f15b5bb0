#include "settings/text_escape.h"

#include "core/unicode_text.h"

#include <unicode/uchar.h>

#include <charconv>

namespace qf {

bool needs_code_point_escape(char32_t code_point) {
    const auto c = static_cast<UChar32>(code_point);
    // Both have the Grapheme_Extend property, so without this early exit the last test below would
    // escape them.
    if (c == 0xFF9E || c == 0xFF9F) return false;
    switch (u_charType(c)) {
        case U_CONTROL_CHAR:
        case U_PRIVATE_USE_CHAR:
        case U_FORMAT_CHAR:
        case U_UNASSIGNED: return true;
        default: break;
    }
    return (c != U' ' && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) ||
           u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) || u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND);
}

void append_quoted_text(std::string& out, std::string_view text) {
    out += '"';
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const char32_t c = next_code_point(text, pos);
        if (c == INVALID_CODE_POINT) {
            // The decoder has already moved pos past the ill-formed bytes, so the loop still
            // advances.
            out += "\xEF\xBF\xBD";  // U+FFFD
            continue;
        }
        switch (c) {
            case U'\0': out += "\\0"; continue;
            case U'\t': out += "\\t"; continue;
            case U'\n': out += "\\n"; continue;
            case U'\r': out += "\\r"; continue;
            case U'"': out += "\\\""; continue;
            case U'\'': out += "\\'"; continue;
            case U'\\': out += "\\\\"; continue;
            default: break;
        }
        if (needs_code_point_escape(c)) {
            char hex[8];
            const auto end = std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(c), 16).ptr;
            out += "\\u{";
            out.append(hex, end);
            out += '}';
        } else {
            out.append(text, start, pos - start);
        }
    }
    out += '"';
}

}  // namespace qf
