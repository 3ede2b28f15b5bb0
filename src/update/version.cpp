/*
 * Turns a release text into three numbers that compare from major to patch, working on views into
 * the caller's text without copying it.
 */
#include "update/version.h"

#include "core/unicode_text.h"

#include <charconv>

namespace qf {

std::string_view bare_version(std::string_view version) {
    std::string_view text = trim_white_space(version);
    while (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
    return text;
}

std::optional<Version> parse_version(std::string_view text) {
    text = bare_version(text);
    text = text.substr(0, text.find_first_of("-+"));
    Version version{0, 0, 0};
    for (std::size_t part = 0; part < 3; ++part) {
        const std::size_t dot = text.find('.');
        const std::string_view digits = text.substr(0, dot);
        if (digits.empty()) return std::nullopt;
        for (const char c : digits)
            if (c < '0' || c > '9') return std::nullopt;
        // Only digits get this far, so the one failure left is a number too large for 64 bits.
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), version[part]);
        if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
        if (dot == std::string_view::npos) break;
        // "1." leaves an empty text, which the next round refuses; "1.2.3." passes, as the loop
        // has ended.
        text.remove_prefix(dot + 1);
    }
    return version;
}

}  // namespace qf
