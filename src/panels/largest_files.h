// The walk behind the details of a node: its ten largest files and its file count under the
// filter, and the number of its shown sub-folders.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "core/size_view.h"
#include "core/tree.h"

namespace qf {

inline constexpr std::size_t TOP_CANDIDATES_MAX = 80;

struct LargestFiles {
    std::vector<std::uint32_t> top_files;  // at most TOP_FILES, largest first, ties lower index first
    std::uint64_t file_count = 0;          // shown files, and the files every shown lump stands for
    bool cancelled = false;
};

// Depth-first over `node`'s subtree with an explicit stack, entering only nodes whose size is
// above 0; lumps add their count, space nodes nothing. The candidates are cut back to the ten
// largest whenever they pass 80. `cancel` is looked at every few thousand nodes.
LargestFiles collect_largest_files(const std::vector<TreeNode>& nodes, SizeView sizes,
                                   std::uint32_t node, const std::atomic<bool>* cancel = nullptr);

// Direct children of `node` that are folders with a size above 0.
std::uint32_t shown_folder_count(const std::vector<TreeNode>& nodes, SizeView sizes,
                                 std::uint32_t node);

}  // namespace qf
