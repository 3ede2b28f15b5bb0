// The few largest children of a folder under the filter, found without walking every child:
// children are stored largest first by unfiltered size, and a filtered size never exceeds
// the unfiltered one, so the walk stops as soon as no later child can enter the list.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/size_view.h"
#include "core/tree.h"

namespace qf {

struct SizedNode {
    std::uint64_t size = 0;  // filtered bytes
    std::uint32_t node = NO_NODE;
};

// Up to `count` children of `node` with a filtered size above 0, largest first, equal sizes
// in tree order. With `skip_lumps_and_space` the "smaller files" entries and synthetic space
// are left out too. `out` is cleared first.
void largest_children(const std::vector<TreeNode>& nodes, SizeView sizes, std::uint32_t node,
                      std::size_t count, bool skip_lumps_and_space, std::vector<SizedNode>& out);

}  // namespace qf
