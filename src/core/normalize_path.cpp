/*
 * Normalizes a path by string work alone: separators are unified, the leading form is recognised
 * and cut off, the rest is split into lower-cased parts, and the prefix is then built from the
 * first of those.
 */
#include "core/normalize_path.h"

#include <algorithm>

#include "core/unicode_text.h"

namespace qf {

NormalizedPath normalize_path(std::string_view text) {
    std::string unified(text);
    std::replace(unified.begin(), unified.end(), '/', '\\');

    std::string_view rest = unified;
    bool unc = false;
    // The longest form is tested first, because the shorter ones match it too and would leave
    // "UNC" behind as a part.
    if (rest.starts_with("\\\\?\\UNC\\")) {
        rest.remove_prefix(8);
        unc = true;
    } else if (rest.starts_with("\\\\?\\")) {
        rest.remove_prefix(4);
    } else if (rest.starts_with("\\\\")) {
        rest.remove_prefix(2);
        unc = true;
    }

    NormalizedPath result;
    while (true) {
        const std::size_t cut = rest.find('\\');
        const std::string_view piece = rest.substr(0, cut);
        if (!piece.empty() && piece != ".") result.parts.push_back(lower_full(piece));
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }

    auto& parts = result.parts;
    if (unc) {
        // Server and share at most: "//Srv/Data/a" gives the prefix "\\srv\data" and the part "a",
        // while a lone server gives just "\\srv".
        const std::size_t taken = std::min<std::size_t>(parts.size(), 2);
        result.prefix = "\\\\";
        for (std::size_t i = 0; i < taken; ++i) {
            if (i > 0) result.prefix += '\\';
            result.prefix += parts[i];
        }
        parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(taken));
    } else if (!parts.empty() && parts.front().size() == 2 && parts.front()[1] == ':') {
        result.prefix = std::move(parts.front());
        parts.erase(parts.begin());
    }
    return result;
}

}  // namespace qf
