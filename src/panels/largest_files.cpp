/*
 * Walks a subtree of the flat node array with an explicit stack to find its largest files and
 * count them, and separately counts a node's direct folders. Sizes come from a second table with
 * the same indices, where 0 hides a node and, because it is never pushed, everything below it.
 * Indices are checked against both tables, so a shorter size table leaves nodes out instead of
 * being read past its end.
 */
#include "panels/largest_files.h"

#include <algorithm>

namespace qf {
namespace {

// The index breaks ties, so the order is total and the files kept do not depend on the order in
// which the walk meets them.
struct LargerFirst {
    SizeView sizes;
    bool operator()(std::uint32_t a, std::uint32_t b) const {
        return sizes[a] != sizes[b] ? sizes[a] > sizes[b] : a < b;
    }
};

}  // namespace

LargestFiles collect_largest_files(const std::vector<TreeNode>& nodes, SizeView sizes,
                                   std::uint32_t node, const std::atomic<bool>* cancel) {
    LargestFiles out;
    if (node >= nodes.size()) return out;
    const LargerFirst larger{sizes};
    std::vector<std::uint32_t>& candidates = out.top_files;
    std::vector<std::uint32_t> stack{node};
    std::size_t visited = 0;
    while (!stack.empty()) {
        const TreeNode& parent = nodes[stack.back()];
        stack.pop_back();
        if (parent.first_child == NO_NODE) continue;
        // Added in 64 bits so the sum cannot wrap before it is clamped to the node count.
        const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{parent.first_child} + parent.child_count,
                                                          nodes.size());
        for (std::uint64_t c = parent.first_child; c < end; ++c) {
            // `visited` runs across all folders, so the flag is read once per 4096 children. A
            // cancelled result is left unsorted and may hold more than TOP_FILES.
            if ((++visited & 0xFFF) == 0 && cancel && cancel->load(std::memory_order_relaxed)) {
                out.cancelled = true;
                return out;
            }
            if (c >= sizes.size() || sizes[c] == 0) continue;
            const auto child = static_cast<std::uint32_t>(c);
            switch (nodes[c].kind) {
            case NodeKind::Locations:
            case NodeKind::Folder: stack.push_back(child); break;
            case NodeKind::File:
                out.file_count += 1;
                if (candidates.size() >= TOP_CANDIDATES_MAX) {
                    // Moves the ten largest to the front in no particular order, and the resize
                    // drops the rest. From 80 candidates ten stay, so 70 more files fit before the
                    // next cut.
                    std::nth_element(candidates.begin(), candidates.begin() + (TOP_FILES - 1), candidates.end(),
                                     larger);
                    candidates.resize(TOP_FILES);
                }
                candidates.push_back(child);
                break;
            case NodeKind::Lump: out.file_count += lump_count(nodes[c]); break;
            case NodeKind::Space: break;
            }
        }
    }
    std::sort(candidates.begin(), candidates.end(), larger);
    if (candidates.size() > TOP_FILES) candidates.resize(TOP_FILES);
    return out;
}

std::uint32_t shown_folder_count(const std::vector<TreeNode>& nodes, SizeView sizes,
                                 std::uint32_t node) {
    if (node >= nodes.size() || nodes[node].first_child == NO_NODE) return 0;
    std::uint32_t count = 0;
    const TreeNode& n = nodes[node];
    for (std::uint64_t c = n.first_child; c < std::uint64_t{n.first_child} + n.child_count && c < nodes.size(); ++c)
        if (nodes[c].kind == NodeKind::Folder && c < sizes.size() && sizes[c] > 0) ++count;
    return count;
}

}  // namespace qf
