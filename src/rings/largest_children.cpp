/*
 * Collects the largest children of one node by their size in the view, keeping a sorted list of at
 * most `count` entries while it walks the child range.
 */
#include "rings/largest_children.h"

#include <algorithm>

namespace qf {

void largest_children(const std::vector<TreeNode>& nodes, SizeView sizes, std::uint32_t node,
                      std::size_t count, bool skip_lumps_and_space, std::vector<SizedNode>& out) {
    out.clear();
    if (count == 0 || node >= nodes.size()) return;
    const TreeNode& parent = nodes[node];
    for (std::uint32_t i = 0; i < parent.child_count; ++i) {
        const std::uint32_t child = parent.first_child + i;
        const TreeNode& c = nodes[child];
        // Stops early once the list is full. This relies on children being stored by falling tree
        // size and on the view never exceeding that size: with 90 and 60 kept, a child of 60 ends
        // the walk.
        if (out.size() == count && c.size <= out.back().size) break;
        const std::uint64_t size = child < sizes.size() ? sizes[child] : 0;
        if (size == 0) continue;
        if (skip_lumps_and_space && (c.kind == NodeKind::Lump || c.kind == NodeKind::Space)) continue;
        // After every kept entry at least as large: equal sizes keep the tree's order.
        const auto at = std::upper_bound(out.begin(), out.end(), size,
                                         [](std::uint64_t s, const SizedNode& e) { return s > e.size; });
        out.insert(at, {size, child});
        // Inserting first and trimming after drops the smallest entry, which may be the new one.
        if (out.size() > count) out.pop_back();
    }
}

}  // namespace qf
