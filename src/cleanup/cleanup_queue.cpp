/*
 * Edits a scan's cleanup queue and records each edit on the undo stack. Both ways of adding run
 * through queue_node and differ only in where the protection verdict comes from: one reads the
 * disk, the other is handed the answer. An addition passes the tests of queue_candidate, then
 * protection, then the comparison with the queue, and changes nothing until all have passed. While
 * a move or a put-back runs, no edit gets through.
 */
#include "cleanup/cleanup_queue.h"

#include <algorithm>

#include "cleanup/protection.h"
#include "cleanup/queue_changes.h"
#include "cleanup/scanned_item.h"
#include "core/tree_query.h"
#include "settings/node_label.h"
#include "settings/text_lookup.h"

namespace qf {

std::vector<std::uint8_t> removed_in_effect(const std::vector<TreeNode>& nodes, std::span<const std::uint8_t> marks) {
    std::vector<std::uint8_t> out(nodes.size(), 0);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // A mark list shorter than the node list is allowed: nodes beyond its end count as
        // unmarked.
        const bool own = i < marks.size() && marks[i] != 0;
        const std::uint32_t parent = nodes[i].parent;
        // Reads the parent's finished result, not its mark, so a removal reaches any depth. With
        // node 1 under the root, node 2 under node 1 and only node 1 marked, nodes 1 and 2 give 1.
        // The parent < i test also keeps the lookup inside the part already filled.
        const bool inherited = parent != NO_NODE && parent < i && out[parent] != 0;
        out[i] = own || inherited ? 1 : 0;
    }
    return out;
}

// Follows a single chain of parents instead of filling a table for the whole tree, which suits a
// question about one node.
bool is_removed_in_effect(const std::vector<TreeNode>& nodes, std::span<const std::uint8_t> marks,
                          std::uint32_t node) {
    for (const std::uint32_t at : ancestors(nodes, node)) {
        if (at < marks.size() && marks[at] != 0) return true;
    }
    return false;
}

namespace {

// Leaving out the notice makes the refusal silent.
std::unexpected<QueueRefusal> refuse(QueueRefusalKind kind, std::string notice = {}) {
    return std::unexpected(QueueRefusal{kind, std::move(notice)});
}

// `reason_of` gets the node's path and returns the reason it is protected, or nothing. It is
// called only after the tests that need no disk have passed.
template <class ReasonOf>
std::expected<void, QueueRefusal> queue_node(CleanupState& state, std::vector<ScanRecord>& scans,
                                             std::optional<std::size_t> current_scan, std::uint32_t node,
                                             ReasonOf reason_of) {
    auto path = queue_candidate(state, scans, current_scan, node);
    if (!path) return std::unexpected(std::move(path.error()));
    // The index needs no check here, since queue_candidate has refused an empty or out-of-range
    // one.
    ScanRecord& scan = scans[*current_scan];
    const auto& nodes = scan.tree->nodes;
    if (const std::optional<std::string> reason = reason_of(*path)) {
        const std::string name = node_label(nodes, node);
        return refuse(QueueRefusalKind::Protected, refusal_notice_text(name, *reason));
    }
    // Comes after the protection test, so a protected node is reported as such even if a folder
    // above it is queued.
    if (is_within_any(scan.cleanup_queue, nodes, node)) return refuse(QueueRefusalKind::AlreadyQueued);
    // Items inside the new one leave the queue, or their sizes would count twice. With 5 and 9
    // queued inside folder 3, adding 3 leaves only 3 in their place, and the undo entry keeps 5
    // and 9 for restoring.
    std::vector<std::uint32_t> covered = ids_within_node(scan.cleanup_queue, nodes, node);
    queue_erase_nodes(scan, covered);
    queue_append(scan, node);
    // Pushed last, because `covered` is moved into the entry and the erase above still needs it.
    state.undo_stack.push_back(UndoQueued{std::move(covered), scan.scan_id, node});
    return {};
}

}  // namespace

std::expected<std::filesystem::path, QueueRefusal> queue_candidate(const CleanupState& state,
                                                                    const std::vector<ScanRecord>& scans,
                                                                    std::optional<std::size_t> current_scan,
                                                                    std::uint32_t node) {
    // The order matters: each test makes the next one valid to evaluate.
    if (!current_scan || *current_scan >= scans.size() || !scans[*current_scan].tree) return refuse(QueueRefusalKind::NoScan);
    if (state.cleanup_job || state.put_back_job)
        return refuse(QueueRefusalKind::MoveRunning,
                      tr_args(current_language(), "trash.wait", {{"trash", trash_display_name()}}));
    const ScanRecord& scan = scans[*current_scan];
    const auto& nodes = scan.tree->nodes;
    if (node >= nodes.size()) return refuse(QueueRefusalKind::NoPath);
    auto path = node_path(nodes, node);
    // Asked before the root test, so a root without a path is refused as NoPath and one with a
    // path as Root.
    if (!path) return refuse(QueueRefusalKind::NoPath);
    if (node == 0) return refuse(QueueRefusalKind::Root);
    if (is_removed_in_effect(nodes, scan.removed, node)) return refuse(QueueRefusalKind::Removed);
    return std::move(*path);
}

std::expected<void, QueueRefusal> queue_for_cleanup(CleanupState& state, std::vector<ScanRecord>& scans,
                                                     std::optional<std::size_t> current_scan, std::uint32_t node) {
    return queue_node(state, scans, current_scan, node, [&](const std::filesystem::path&) -> std::optional<std::string> {
        // Reached from the scan's root as the scan saw it, never through the path afresh.
        const auto item = scanned_item(scans[*current_scan], node);
        // An item that can no longer be reached is treated as protected, with the reason that it
        // changed, instead of being queued unjudged.
        if (!item) return tr(current_language(), protection_key(ProtectionReason::Changed));
        return protected_reason(*item);
    });
}

std::expected<void, QueueRefusal> queue_checked_for_cleanup(CleanupState& state, std::vector<ScanRecord>& scans,
                                                             std::optional<std::size_t> current_scan,
                                                             std::uint32_t node,
                                                             const std::optional<std::string>& protection) {
    // Only the verdict is taken as given. The other tests run again, as the queue or the tree may
    // have changed since the check began.
    return queue_node(state, scans, current_scan, node, [&](const std::filesystem::path&) { return protection; });
}

void unqueue_at(CleanupState& state, std::vector<ScanRecord>& scans, std::optional<std::size_t> current_scan,
                std::uint64_t position) {
    if (!current_scan || *current_scan >= scans.size() || state.cleanup_job || state.put_back_job) return;
    ScanRecord& scan = scans[*current_scan];
    if (position >= scan.cleanup_queue.size()) return;
    const std::uint32_t node = queue_erase_at(scan, position);
    // Keeps the position along with the node, so that undo knows where in the queue it was.
    state.undo_stack.push_back(UndoUnqueued{scan.scan_id, position, node});
}

// Takes a scan index instead of the shown scan, so a queue can be cleared for a scan that is not
// on screen.
void clear_cleanup_queue(CleanupState& state, std::vector<ScanRecord>& scans, std::uint64_t scan_index) {
    if (state.cleanup_job || state.put_back_job || scan_index >= scans.size()) return;
    ScanRecord& scan = scans[scan_index];
    std::vector<std::uint32_t> saved = queue_take_all(scan);
    // An empty queue leaves no entry, so the next undo is not spent on an edit that did nothing.
    if (!saved.empty()) state.undo_stack.push_back(UndoCleared{std::move(saved), scan.scan_id});
}

}  // namespace qf
