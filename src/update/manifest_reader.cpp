/*
 * Finds string and object members in JSON text by searching for the quoted key. Results are
 * copies, so the text returned by json_get_object can be passed to json_get_string to confine a
 * search to that object. The two differ after an unsuitable match: the string search tries the
 * next occurrence, the object search gives up.
 */
#include "update/manifest_reader.h"

#include "core/unicode_text.h"

namespace qf {
namespace {

// The position of the first character at or after `pos` that is not Unicode white space.
std::size_t skip_white_space(std::string_view text, std::size_t pos) {
    while (pos < text.size()) {
        std::size_t next = pos;
        const char32_t c = next_code_point(text, next);
        // pos moves only past a character known to be white space, so the result points at the
        // start of whatever stopped the skip, badly encoded bytes included.
        if (c == INVALID_CODE_POINT || !is_white_space(c)) break;
        pos = next;
    }
    return pos;
}

// The quotes are part of the needle, which keeps the key url from matching inside "base_url". The
// key is inserted without escaping.
std::string quoted(std::string_view key) {
    std::string needle = "\"";
    needle += key;
    needle += '"';
    return needle;
}

char unescape(char c) {
    switch (c) {
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        default: return c;  // '"', '\\', '/' and anything else stand for themselves
    }
}

}  // namespace

std::optional<std::string> json_get_string(std::string_view text, std::string_view key) {
    const std::string needle = quoted(key);
    std::size_t p = 0;
    for (;;) {
        const std::size_t found = text.find(needle, p);
        if (found == std::string_view::npos) return std::nullopt;
        // Each retry starts behind the last match, so the loop moves forward. In
        // {"a":"url","url":"x"} the first "url" is followed by a comma and passed over, and the
        // second gives x.
        p = found + needle.size();
        std::size_t q = skip_white_space(text, p);
        if (q >= text.size() || text[q] != ':') continue;
        q = skip_white_space(text, q + 1);
        if (q >= text.size() || text[q] != '"') continue;
        std::string value;
        for (std::size_t i = q + 1; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '"') return value;
            if (c == '\\') {
                if (i + 1 >= text.size()) return std::nullopt;
                // Takes the backslash and its follower together, so an escaped quote does not end
                // the value: a\"b gives a"b.
                value += unescape(text[++i]);
            } else {
                value += c;
            }
        }
        return std::nullopt;  // the text ended inside the string
    }
}

std::optional<std::string> json_get_object(std::string_view text, std::string_view key) {
    const std::string needle = quoted(key);
    const std::size_t found = text.find(needle);
    if (found == std::string_view::npos) return std::nullopt;
    const std::size_t colon = text.find(':', found + needle.size());
    if (colon == std::string_view::npos) return std::nullopt;
    const std::size_t open = skip_white_space(text, colon + 1);
    if (open >= text.size() || text[open] != '{') return std::nullopt;
    // The scan starts on the '{' itself, so depth is 1 after the first character and the decrement
    // below cannot wrap around.
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // The character after a backslash is skipped whatever it is, so in "\\" the second
            // backslash does not escape the closing quote.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            // For {"a":{"b":1}} depth runs 1, 2, 1, 0, and the + 1 keeps the last brace in the
            // copy.
            if (--depth == 0) return std::string(text.substr(open, i - open + 1));
        }
    }
    return std::nullopt;
}

}  // namespace qf
