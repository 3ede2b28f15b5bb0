// The name search's walk: which nodes match a query and the 200 largest of them. Pure
// functions over a tree and its filtered sizes, so they run on a worker as well as in a test.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/size_view.h"
#include "core/tree.h"

namespace qf {

inline constexpr std::size_t SEARCH_RESULT_CAP = 200;
inline constexpr double SEARCH_DEBOUNCE = 0.15;  // seconds after the last keystroke

// The query as it is matched: trimmed of white space at both ends and lower-cased with full
// Unicode rules.
std::string prepare_query(std::string_view query);

// Whether `name` contains the prepared query `q`, ignoring letter case. ASCII names against an
// ASCII query compare in place; an ASCII name never holds a non-ASCII query.
bool name_matches(std::string_view name, std::string_view q);

struct SearchMatches {
    std::vector<std::uint32_t> largest;  // at most SEARCH_RESULT_CAP, size descending, index ascending
    std::uint64_t count = 0;             // every match
    bool cancelled = false;
};

// Walks nodes 1..end once: folders and files with a filtered size above 0 whose stored name
// contains `q`. A bounded heap keeps the largest, so the result equals sorting every match
// and keeping the first 200. `cancel` is looked at every few thousand nodes.
SearchMatches search_largest(const std::vector<TreeNode>& nodes, SizeView sizes,
                             std::string_view q, const std::atomic<bool>* cancel = nullptr);

}  // namespace qf
