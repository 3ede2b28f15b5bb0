/*
 * Trims with one forward scan for the start and a second for the end.
 */
#include "settings/white_space.h"

#include "settings/utf8.h"

#include <unicode/uchar.h>

namespace qf {

bool is_white_space(char32_t c) {
    // The decoder's error value is ruled out first, so ill-formed bytes are kept as text.
    return c != INVALID_CODE_POINT && u_isUWhiteSpace(static_cast<UChar32>(c)) != 0;
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t pos = start;
        if (!is_white_space(next_code_point(text, pos))) break;
        start = pos;
    }
    std::size_t end = start;
    for (std::size_t pos = start; pos < text.size();) {
        // Runs to the end because a later character may still extend the result.
        if (!is_white_space(next_code_point(text, pos))) end = pos;
    }
    return text.substr(start, end - start);
}

}  // namespace qf
