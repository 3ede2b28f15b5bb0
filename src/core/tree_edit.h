// A finished tree is never changed in place. To change it, it goes back to nested entries,
// the entries are edited and `build_tree` makes a new tree. These are the steps of that road.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/tree.h"

namespace qf {

// A copy of the subtree at `index` as entries, leaving out every node that `removed` marks
// (non-zero; indices past its end are not removed). Folder sizes are summed again over the
// children kept. The tree is only read.
ScanEntry node_to_entry(const std::vector<TreeNode>& nodes, std::span<const std::uint8_t> removed,
                        std::uint32_t index);

// The nodes of a tree nobody else holds; each slot can be taken once.
struct NodeSlots {
    std::vector<TreeNode> nodes;
    std::vector<bool> taken;
};

NodeSlots node_slots(std::vector<TreeNode> nodes);

// Moves the subtree at `index` out of `slots` as entries (names moved, sizes as stored).
// A slot taken twice means the list is not a tree: the program ends with "node visited once".
ScanEntry take_node_entry(NodeSlots& slots, std::uint32_t index);

// Puts `file` at `path` (relative to `folder`, the last part the file's name) in place of its
// share of that folder's "smaller files" lump. False, and nothing changed, when a folder on
// the way is missing, the file is already there or the folder has no lump.
bool take_from_lump(ScanEntry& folder, std::span<const std::string> path, ScanEntry file);

// Puts `entry` at `path` (relative to `folder`), replacing the folder or file of that name;
// when there is none it is appended only if `append_missing`. False, and nothing changed,
// when the entry found no place. Folder sizes on the way are summed again.
bool graft_entry(ScanEntry& folder, std::span<const std::string> path, ScanEntry entry, bool append_missing);

}  // namespace qf
