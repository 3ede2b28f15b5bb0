// One step the user can take back: a queue edit or a move to the Trash. Entries name their
// scan by its never-reused scan id, not by its position in the list of open scans.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "cleanup/trash_records.h"
#include "core/tree.h"

namespace qf {

struct UndoQueued {
    std::vector<std::uint32_t> covered;  // queued entries inside `node`, taken out, in queue order
    std::uint64_t scan_id = 0;
    std::uint32_t node = 0;
};

struct UndoUnqueued {
    std::uint64_t scan_id = 0;
    std::uint64_t index = 0;  // the position it was removed from
    std::uint32_t node = 0;
};

struct UndoCleared {
    std::vector<std::uint32_t> saved;  // the queue as it was, never empty
    std::uint64_t scan_id = 0;
};

struct UndoMoved {
    std::vector<MovedItem> items;
    std::uint64_t scan_id = 0;
};

using UndoEntry = std::variant<UndoQueued, UndoUnqueued, UndoCleared, UndoMoved>;

// The scan id any entry belongs to.
std::uint64_t undo_scan_id(const UndoEntry& entry);

// A finished scan replaced the scan `old_id`: its queue edits go, its moves now belong to
// `new_id`.
void repoint_undo_for_replaced_scan(std::vector<UndoEntry>& stack, std::uint64_t old_id, std::uint64_t new_id);

// The scan `scan_id` was forgotten: its queue edits go, its moves stay so they can be put back.
void drop_queue_edits_of_scan(std::vector<UndoEntry>& stack, std::uint64_t scan_id);

// A rescan gave the scan `scan_id` a new tree: its queue edits follow their nodes by path.
// A Queued or Unqueued entry whose node is gone is dropped, so are covered and saved nodes
// that are gone, and a Cleared entry left with none; moves are unchanged.
void remap_undo_for_new_tree(std::vector<UndoEntry>& stack, std::uint64_t scan_id,
                             const std::vector<TreeNode>& old_nodes, const std::vector<TreeNode>& new_nodes,
                             const std::filesystem::path& root);

}  // namespace qf
