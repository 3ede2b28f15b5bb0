/*
 * Answers equality, nesting and order of paths from the same component lists, without touching the
 * disk. A ".." stays an ordinary component, so "a/../b" and "b" differ.
 */
#include "core/path_compare.h"

#include <algorithm>

namespace qf {

std::vector<std::string> path_parts(const std::filesystem::path& path) {
    std::vector<std::string> parts;
    for (const auto& part : path) {
        const std::string& text = part.native();
        if (text.empty() || text == ".") continue;
        parts.push_back(text);
    }
    return parts;
}

bool paths_equal(const std::filesystem::path& a, const std::filesystem::path& b) {
    return path_parts(a) == path_parts(b);
}

std::optional<std::filesystem::path> path_below(const std::filesystem::path& path,
                                                const std::filesystem::path& base) {
    const std::vector<std::string> whole = path_parts(path);
    const std::vector<std::string> lead = path_parts(base);
    // The size test guards std::equal, which would otherwise read past the end of a shorter
    // `whole`. Whole names are compared, so "/ab" does not lie below "/a".
    if (lead.size() > whole.size() || !std::equal(lead.begin(), lead.end(), whole.begin())) return std::nullopt;
    std::filesystem::path rest;
    for (std::size_t i = lead.size(); i < whole.size(); ++i) rest /= whole[i];
    return rest;
}

bool path_parts_less(const std::filesystem::path& a, const std::filesystem::path& b) {
    // "a/b" sorts before "a-b", because "a" is compared with "a-b", although '-' is the smaller
    // byte than '/'.
    return path_parts(a) < path_parts(b);
}

}  // namespace qf
