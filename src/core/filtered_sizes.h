// One size per node under the chart filter, with items moved to the trash since the scan
// left out and, unless wanted, the synthetic space nodes hidden. Every view reads these
// sizes instead of the stored ones; 0 means the node is not shown.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/filter.h"
#include "core/tree.h"

namespace qf {

// `removed` marks moved nodes (non-zero; indices past its end are present). `now` is the
// wall clock in whole Unix seconds. One pass, children before parents.
std::vector<std::uint64_t> compute_filtered_sizes_at(const std::vector<TreeNode>& nodes, const Filter& filter,
                                                     std::span<const std::uint8_t> removed, bool show_hidden,
                                                     std::uint64_t now);

// True when compute_filtered_sizes with no filter would give every node its own size, so that
// the nodes can serve as the table: no marked node has a size, no space node does unless
// `show_hidden`, no folder without children does, and every folder's size is its children's
// sum. One pass, without a table.
bool filtered_sizes_are_node_sizes(const std::vector<TreeNode>& nodes, std::span<const std::uint8_t> removed,
                                   bool show_hidden);

// The same at the current wall-clock time (0 before 1970).
std::vector<std::uint64_t> compute_filtered_sizes(const std::vector<TreeNode>& nodes, const Filter& filter,
                                                  std::span<const std::uint8_t> removed, bool show_hidden);

}  // namespace qf
