/*
 * Keeps a stack of undo entries usable when the scan they name is forgotten, replaced or given a
 * new tree. Queue edits hold node indices, which only mean something in their own tree, so they
 * are dropped or mapped to the new one; a move at most has its scan id rewritten. Entries of other
 * scans are left alone and the survivors keep their order.
 */
#include "cleanup/undo_entry.h"

#include <algorithm>

#include "core/scan_lookup.h"

namespace qf {

std::uint64_t undo_scan_id(const UndoEntry& entry) {
    // Compiles only while every alternative has a `scan_id` of the same type, so a new kind of
    // entry needs one too.
    return std::visit([](const auto& e) { return e.scan_id; }, entry);
}

void drop_queue_edits_of_scan(std::vector<UndoEntry>& stack, std::uint64_t scan_id) {
    std::erase_if(stack, [&](const UndoEntry& e) {
        return !std::holds_alternative<UndoMoved>(e) && undo_scan_id(e) == scan_id;
    });
}

void repoint_undo_for_replaced_scan(std::vector<UndoEntry>& stack, std::uint64_t old_id, std::uint64_t new_id) {
    drop_queue_edits_of_scan(stack, old_id);
    for (auto& entry : stack) {
        if (auto* moved = std::get_if<UndoMoved>(&entry); moved && moved->scan_id == old_id) moved->scan_id = new_id;
    }
}

void remap_undo_for_new_tree(std::vector<UndoEntry>& stack, std::uint64_t scan_id,
                             const std::vector<TreeNode>& old_nodes, const std::vector<TreeNode>& new_nodes,
                             const std::filesystem::path& root) {
    const auto map = [&](std::uint32_t node) { return find_node_for_path(old_nodes, new_nodes, root, node); };
    const auto map_list = [&](std::vector<std::uint32_t>& list) {
        std::vector<std::uint32_t> out;
        for (const auto node : list) {
            if (const auto now = map(node)) out.push_back(*now);
        }
        list = std::move(out);
    };
    std::erase_if(stack, [&](UndoEntry& entry) {
        if (undo_scan_id(entry) != scan_id) return false;
        if (auto* queued = std::get_if<UndoQueued>(&entry)) {
            const auto now = map(queued->node);
            if (!now) return true;
            queued->node = *now;
            // An empty `covered` does not drop the entry: its own node still exists.
            map_list(queued->covered);
        } else if (auto* unqueued = std::get_if<UndoUnqueued>(&entry)) {
            const auto now = map(unqueued->node);
            if (!now) return true;
            unqueued->node = *now;
        } else if (auto* cleared = std::get_if<UndoCleared>(&entry)) {
            map_list(cleared->saved);
            return cleared->saved.empty();
        }
        return false;
    });
}

}  // namespace qf
