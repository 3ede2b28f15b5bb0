#include "rings/view_sizes.h"

#include <tbb/parallel_invoke.h>

#include "core/filtered_sizes.h"
#include "core/tree.h"
#include "platform/thread.h"

namespace qf {
namespace {

// Hidden space hangs only below a scanned disk's root: the tree's root, or each location of a
// tree of several. Looking there costs the root's children, not a walk of every node.
bool has_hidden_space(const std::vector<TreeNode>& nodes) {
    if (nodes.empty()) return false;
    const auto space_below = [&](const TreeNode& parent) {
        for (std::uint32_t c = parent.first_child; c < parent.first_child + parent.child_count && c < nodes.size(); ++c)
            if (nodes[c].kind == NodeKind::Space) return true;
        return false;
    };
    const TreeNode& root = nodes[0];
    if (root.kind != NodeKind::Locations) return space_below(root);
    for (std::uint32_t c = root.first_child; c < root.first_child + root.child_count && c < nodes.size(); ++c)
        if (space_below(nodes[c])) return true;
    return false;
}

}  // namespace

ViewSizes compute_view_sizes(const ViewSizesInput& input) {
    ViewSizes out;
    if (!input.tree) return out;
    const std::vector<TreeNode>& nodes = input.tree->nodes;
    // With no filter on, the totals differ from the filtered sizes only by hidden space shown.
    if (!is_active(input.filter) && (!input.show_hidden || !has_hidden_space(nodes))) {
        // Usually the sizes to show are the scanned ones: the nodes then serve as the table.
        out.filtered = filtered_sizes_are_node_sizes(nodes, input.removed, false)
                           ? share_node_sizes(input.tree)
                           : share_sizes(compute_filtered_sizes(nodes, input.filter, input.removed, false));
        return out;
    }
    // The two passes are independent; side by side they keep a million-node refilter short.
    tbb::parallel_invoke(
        [&] { out.filtered = share_sizes(compute_filtered_sizes(nodes, input.filter, input.removed, input.show_hidden)); },
        [&] { out.unfiltered = compute_filtered_sizes(nodes, Filter{}, input.removed, false); });
    return out;
}

SizesJob start_view_sizes(ViewSizesInput input, std::uint64_t scan_id, std::uint64_t generation,
                          const RepaintHandle& repaint) {
    auto [sender, receiver] = make_channel<ViewSizes>();
    SizesJob job{std::move(receiver), input.tree, scan_id, generation};
    spawn_detached("view-sizes", [input = std::move(input), sender = std::move(sender), repaint] {
        // A job dropped meanwhile (the filter changed again) takes nothing: the tables die here.
        if (sender.send(compute_view_sizes(input))) repaint.request();
    });
    return job;
}

}  // namespace qf
