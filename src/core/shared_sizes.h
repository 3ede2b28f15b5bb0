// A table of one size per node, read-only once made and shared by pointer: the view reads it
// in every frame and the side panel's workers keep the one they started with while the view
// moves on to a newer table. A copy per worker cost 8 bytes a node (24 MB on 3 million nodes).
// While the sizes to show are the scanned ones, the "table" is the tree's own nodes, shared
// with the tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/size_view.h"
#include "core/tree.h"

namespace qf {

struct SharedSizes {
    std::shared_ptr<const std::uint64_t> first;  // null: no table; owns what it points into
    std::size_t count = 0;
    std::size_t stride = 1;

    SizeView view() const { return SizeView(first.get(), first ? count : 0, stride); }
    operator SizeView() const { return view(); }
    std::size_t size() const { return first ? count : 0; }
    bool empty() const { return size() == 0; }
    std::uint64_t operator[](std::size_t node) const { return first.get()[node * stride]; }
    // True while the sizes are the tree's own (no table of their own).
    bool in_nodes() const { return first && stride != 1; }
    // Lets go of this holder's share; workers holding the table keep it.
    void clear() { *this = SharedSizes{}; }
};

// Takes `sizes` over (no copy) as a shared table.
inline SharedSizes share_sizes(std::vector<std::uint64_t> sizes) {
    auto table = std::make_shared<const std::vector<std::uint64_t>>(std::move(sizes));
    const std::size_t count = table->size();
    if (count == 0) return {};
    const std::uint64_t* data = table->data();
    return SharedSizes{std::shared_ptr<const std::uint64_t>(std::move(table), data), count, 1};
}

// The nodes' own sizes of `tree`, which the result keeps alive.
inline SharedSizes share_node_sizes(std::shared_ptr<const ScanTree> tree) {
    static_assert(sizeof(TreeNode) % sizeof(std::uint64_t) == 0);
    const std::size_t count = tree ? tree->nodes.size() : 0;
    if (count == 0) return {};
    const std::uint64_t* data = &tree->nodes[0].size;
    return SharedSizes{std::shared_ptr<const std::uint64_t>(std::move(tree), data), count,
                       sizeof(TreeNode) / sizeof(std::uint64_t)};
}

}  // namespace qf
