/*
 * Computes a table of sizes parallel to the node list, in which whatever is removed or filtered
 * out counts as 0. Leaf nodes are judged one by one against the filter, and folders ignore their
 * stored size and add up their children's results. A separate check tells whether the stored sizes
 * already equal the unfiltered table. The clock is read only in the last function, so the
 * computation itself depends on its arguments alone.
 */
#include "core/filtered_sizes.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/thread.h"

namespace qf {
namespace {

// A byte outside the known categories counts as Other, so the cast never yields a value beyond the
// enum's range.
Category file_category(std::uint8_t byte) {
    return byte < CATEGORY_COUNT ? static_cast<Category>(byte) : Category::Other;
}

}  // namespace

std::vector<std::uint64_t> compute_filtered_sizes_at(const std::vector<TreeNode>& nodes, const Filter& filter,
                                                     std::span<const std::uint8_t> removed, bool show_hidden,
                                                     std::uint64_t now) {
    std::vector<std::uint64_t> out(nodes.size(), 0);
    const bool active = is_active(filter);
    // Runs from the last node to the first because a folder reads its children's finished results:
    // children must have higher indices than their parent, or their sums would still be 0.
    for (std::size_t i = nodes.size(); i-- > 0;) {
        // The entry stays 0, so ancestors lose the whole subtree: a folder with files of 5 and 7
        // gives 7 once the first is marked.
        if (i < removed.size() && removed[i] != 0) continue;
        const TreeNode& node = nodes[i];
        switch (node.kind) {
            case NodeKind::File: {
                const bool hidden = active && (node.size < filter.min_size ||
                                               (!filter.categories.empty() &&
                                                !filter.categories.contains(file_category(node.category))) ||
                                               !passes_age(filter.age, node.mtime, now));
                out[i] = hidden ? 0 : node.size;
                break;
            }
            case NodeKind::Lump: {
                // A lump stands for many files, so it can't be matched to a category or a minimum
                // size: either setting hides it, and only its age is tested.
                const bool hidden = active && (!filter.categories.empty() || filter.min_size != 0 ||
                                               !passes_age(filter.age, node.mtime, now));
                out[i] = hidden ? 0 : node.size;
                break;
            }
            case NodeKind::Space:
                // Space has no category or age to test, so an active filter hides it even when
                // show_hidden is set.
                out[i] = show_hidden && !active ? node.size : 0;
                break;
            case NodeKind::Locations:
            case NodeKind::Folder: {
                if (node.child_count == 0) break;
                const std::size_t end = std::size_t{node.first_child} + node.child_count;
                if (end > out.size()) die("node index out of range");
                std::uint64_t sum = 0;
                for (std::size_t c = node.first_child; c < end; ++c) sum += out[c];
                out[i] = sum;
                break;
            }
        }
    }
    return out;
}

bool filtered_sizes_are_node_sizes(const std::vector<TreeNode>& nodes, std::span<const std::uint8_t> removed,
                                   bool show_hidden) {
    // Each node is checked against its children's own sizes: when every node passes, each
    // computed size equals the node's, by induction from the leaves up.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const TreeNode& node = nodes[i];
        if (i < removed.size() && removed[i] != 0) {
            if (node.size != 0) return false;
            continue;
        }
        switch (node.kind) {
            case NodeKind::File:
            case NodeKind::Lump: break;
            case NodeKind::Space:
                if (!show_hidden && node.size != 0) return false;
                break;
            case NodeKind::Locations:
            case NodeKind::Folder: {
                const std::size_t end = std::size_t{node.first_child} + node.child_count;
                if (node.child_count == 0) {
                    if (node.size != 0) return false;
                    break;
                }
                // A child range past the end gives false here, while the computing pass dies on
                // it.
                if (end > nodes.size()) return false;
                std::uint64_t sum = 0;
                for (std::size_t c = node.first_child; c < end; ++c) sum += nodes[c].size;
                if (sum != node.size) return false;
                break;
            }
        }
    }
    return true;
}

std::vector<std::uint64_t> compute_filtered_sizes(const std::vector<TreeNode>& nodes, const Filter& filter,
                                                  std::span<const std::uint8_t> removed, bool show_hidden) {
    const std::int64_t now = wall_now_secs();
    // A negative time cast to unsigned would become huge and let every item pass the age test.
    return compute_filtered_sizes_at(nodes, filter, removed, show_hidden,
                                     static_cast<std::uint64_t>(std::max<std::int64_t>(now, 0)));
}

}  // namespace qf
