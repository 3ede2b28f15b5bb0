/*
 * Reads a language table in one forward pass over its characters. parse_language_table() checks
 * the UTF-8 once, then drives a CharStream: json_skip_ws() and json_parse_string() take their
 * parts from that same stream, starting where the previous step stopped. The first fault comes
 * back as an error text and the entries read so far are dropped, so a caller gets a whole table or
 * none.
 */
#include "settings/language_table.h"
#include "platform/ascii.h"

#include "core/unicode_text.h"

#include <charconv>

namespace qf {

namespace {

// A character as the error texts show it: 'x' with the usual backslash escapes, controls
// as \u{hex}.
std::string debug_char(char32_t c) {
    std::string out = "'";
    switch (c) {
        case U'\t': out += "\\t"; break;
        case U'\r': out += "\\r"; break;
        case U'\n': out += "\\n"; break;
        case U'\0': out += "\\0"; break;
        case U'\\': out += "\\\\"; break;
        case U'\'': out += "\\'"; break;
        default:
            if (c < 0x20 || (c >= 0x7f && c < 0xa0)) {
                char hex[8];
                auto [end, ec] = std::to_chars(hex, hex + sizeof hex, static_cast<unsigned>(c), 16);
                (void)ec;
                out += "\\u{";
                out.append(hex, end);
                out += '}';
            } else {
                append_utf8(out, c);
            }
    }
    out += '\'';
    return out;
}

std::string debug_option(std::optional<char32_t> c) {
    return c ? "Some(" + debug_char(*c) + ")" : "None";
}

// The four characters after "\u" as one hexadecimal number; a leading "+" is allowed.
std::expected<char32_t, std::string> read_unicode_escape(CharStream& in) {
    char32_t digits[4];
    for (char32_t& d : digits) {
        const auto c = in.next();
        if (!c) {
            return std::unexpected("truncated \\u escape");
        }
        d = *c;
    }
    // With a "+", three digits remain: "+0e9" gives 0xe9, the same as "00e9".
    const std::size_t first = digits[0] == U'+' ? 1 : 0;
    std::uint32_t value = 0;
    for (std::size_t i = first; i < 4; ++i) {
        const int v = hex_digit_value(digits[i]);
        if (v < 0) {
            return std::unexpected("bad \\u escape");
        }
        value = value * 16 + static_cast<std::uint32_t>(v);
    }
    // Surrogate halves are refused one by one, so an escaped pair is not joined; a character above
    // U+FFFF has to stand in the text itself.
    if (value >= 0xD800 && value <= 0xDFFF) {
        return std::unexpected("invalid unicode scalar");
    }
    return static_cast<char32_t>(value);
}

}  // namespace

std::optional<char32_t> CharStream::peek() const {
    // next_code_point() moves the position it is given, so a copy keeps `pos` where it is.
    std::size_t p = pos;
    return p < text.size() ? std::optional(next_code_point(text, p)) : std::nullopt;
}

std::optional<char32_t> CharStream::next() {
    return pos < text.size() ? std::optional(next_code_point(text, pos)) : std::nullopt;
}

void json_skip_ws(CharStream& in) {
    while (true) {
        const auto c = in.peek();
        if (!c || !is_white_space(*c)) {
            return;
        }
        in.next();
    }
}

std::expected<std::string, std::string> json_parse_string(CharStream& in) {
    // At the end of the text the empty optional differs from the quote too, so that case gets this
    // error as well.
    if (in.peek() != U'"') {
        return std::unexpected("expected '\"'");
    }
    in.next();
    std::string out;
    while (true) {
        const auto c = in.next();
        if (!c) {
            return std::unexpected("unterminated string");
        }
        if (*c == U'"') {
            return out;
        }
        // Raw line breaks and other control characters pass through here unchanged.
        if (*c != U'\\') {
            append_utf8(out, *c);
            continue;
        }
        const auto e = in.next();
        if (!e) {
            return std::unexpected("bad escape: None");
        }
        switch (*e) {
            case U'"':
            case U'\\':
            case U'/': append_utf8(out, *e); break;
            case U'n': out += '\n'; break;
            case U'r': out += '\r'; break;
            case U't': out += '\t'; break;
            case U'u': {
                const auto scalar = read_unicode_escape(in);
                if (!scalar) {
                    return std::unexpected(scalar.error());
                }
                append_utf8(out, *scalar);
                break;
            }
            // The accepted escapes are the ones above; \b and \f end here.
            default: return std::unexpected("bad escape: " + debug_option(e));
        }
    }
}

std::expected<TextTable, std::string> parse_language_table(std::string_view text) {
    // The stream below relies on well-formed UTF-8; a table that is not is a broken build.
    if (!is_valid_utf8(text)) {
        return std::unexpected("not valid UTF-8");
    }
    CharStream in{text};
    json_skip_ws(in);
    if (in.next() != U'{') {
        return std::unexpected("expected '{'");
    }
    TextTable table;
    while (true) {
        json_skip_ws(in);
        // Checked at the start of each round, so both "{}" and a comma before the closing brace
        // are accepted.
        if (in.peek() == U'}') {
            return table;
        }
        auto key = json_parse_string(in);
        if (!key) {
            return std::unexpected(key.error());
        }
        json_skip_ws(in);
        if (in.next() != U':') {
            return std::unexpected("expected ':' after key " + *key);
        }
        json_skip_ws(in);
        auto value = json_parse_string(in);
        if (!value) {
            return std::unexpected(value.error());
        }
        // The key is given away here and not earlier, because the error text for a missing ":"
        // still needs it.
        table.insert_or_assign(std::move(*key), std::move(*value));
        json_skip_ws(in);
        // At the end of the text `sep` is empty and the message ends in "got None".
        const auto sep = in.next();
        if (sep == U'}') {
            return table;
        }
        if (sep != U',') {
            return std::unexpected("expected ',' or '}', got " + debug_option(sep));
        }
    }
}

}  // namespace qf
