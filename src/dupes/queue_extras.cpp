/*
 * Turns the copies beyond each group's kept one into entries of the cleanup queue, in two steps.
 * start_queue_extras collects the nodes, hands them to a background check and leaves the batch in
 * state.pending_queue; receive_queue_batch polls for the verdicts and has queue_checked_batch
 * queue what passes. The shown scan or its tree may change in between, so the batch carries the
 * scan's id and generation. keep_click moves the kept choice and takes a queued copy back out of
 * the queue.
 */
#include "dupes/queue_extras.h"

#include <algorithm>
#include <set>
#include <utility>

#include "cleanup/cleanup_queue.h"
#include "cleanup/protection.h"
#include "cleanup/protection_check.h"
#include "core/tree_query.h"
#include "dupes/copy_states.h"
#include "settings/text_lookup.h"

namespace qf {
namespace {

std::string wait_notice() {
    return tr_args(current_language(), "trash.wait", {{"trash", trash_display_name()}});
}

// Keeps the batch's order, because verdict i is later paired with item i.
std::vector<ScannedItem> batch_items(std::span<const QueueBatchItem> items) {
    std::vector<ScannedItem> out;
    out.reserve(items.size());
    for (const QueueBatchItem& item : items) out.push_back(item.scanned);
    return out;
}

}  // namespace

std::vector<QueueBatchItem> extra_copies_batch(const DupesState& state, const ScanRecord& current,
                                               std::span<const std::size_t> groups) {
    std::vector<QueueBatchItem> items;
    if (!state.outcome || !current.tree) return items;
    const auto& nodes = current.tree->nodes;
    // A node enters the batch once, even when several names or a group passed twice lead to it.
    std::set<std::uint32_t> taken;
    const auto add = [&](std::size_t g, std::size_t c, std::uint32_t node) {
        if (!taken.insert(node).second) return;
        auto path = node_path(nodes, node);
        auto scanned = scanned_item(current, node);
        if (path && scanned) items.push_back(QueueBatchItem{g, c, node, std::move(*path), std::move(*scanned)});
    };
    for (const std::size_t g : groups) {
        // The three lists run in parallel by group index, so an index past the end of one of them
        // skips the group.
        if (g >= state.copy_nodes.size() || g >= state.keep_choice.size() || g >= state.outcome->groups.size())
            continue;
        const auto& list = state.copy_nodes[g];
        for (std::size_t c = 0; c < list.size(); ++c) {
            if (c == state.keep_choice[g] || copy_queue_state(state, g, c) != CopyQueueState::Available) continue;
            // The dereference relies on an Available copy having a node in this tree.
            add(g, c, *list[c]);
            // Other names carry the same group and copy index as the first, which lets them count
            // as one copy later; a name without a node in the tree is passed over.
            for (const auto& name : state.outcome->groups[g].copies[c].other_names)
                if (const auto node = resolve_copy_path(current, name)) add(g, c, *node);
        }
    }
    return items;
}

QueueVerdicts check_queue_batch(std::span<const QueueBatchItem> items) { return check_protection_batch(batch_items(items)); }

std::optional<std::string> start_queue_extras(DupesState& state, const CleanupState& cleanup,
                                              const ScanRecord& current, std::span<const std::size_t> groups,
                                              const RepaintHandle& repaint) {
    // Tested first so that a click during a move gets its notice; the refusals below are silent.
    if (cleanup.cleanup_job) return wait_notice();
    // copy_nodes holds node numbers of the searched scan, which would name unrelated files in
    // another scan's tree.
    if (state.pending_queue || state.searched_scan_id != current.scan_id) return std::nullopt;
    std::vector<QueueBatchItem> items = extra_copies_batch(state, current, groups);
    if (items.empty()) return std::nullopt;
    // The check's list has to be built before items is moved into the pending batch.
    Receiver<QueueVerdicts> receiver = start_protection_check(batch_items(items), repaint);
    state.pending_queue = PendingQueueBatch{std::move(receiver), std::move(items), current.scan_id, current.generation};
    return std::nullopt;
}

QueueBatchEffects queue_checked_batch(CleanupState& cleanup, std::vector<ScanRecord>& scans,
                                      std::optional<std::size_t> current_scan, const PendingQueueBatch& batch,
                                      const QueueVerdicts& verdicts) {
    QueueBatchEffects effects;
    // If another scan is shown by now, the batch is dropped without a notice.
    if (!current_scan || *current_scan >= scans.size() || scans[*current_scan].scan_id != batch.scan_id)
        return effects;
    // Pairs of group and copy: copy 2 of group 0 queued under three names inserts {0, 2} three
    // times and counts as 1.
    std::set<std::pair<std::size_t, std::size_t>> counted;
    for (std::size_t i = 0; i < batch.items.size() && i < verdicts.protection.size(); ++i) {
        const QueueBatchItem& item = batch.items[i];
        const ScanRecord& scan = scans[*current_scan];
        // The tree may have been replaced while the batch was checked: the path names the node.
        std::optional<std::uint32_t> node = item.node;
        if (scan.generation != batch.generation) node = resolve_copy_path(scan, item.path);
        if (!node) continue;
        const auto queued = queue_checked_for_cleanup(cleanup, scans, current_scan, *node, verdicts.protection[i]);
        if (queued)
            counted.insert({item.group, item.copy});
        else if (!queued.error().notice.empty())
            effects.notice = queued.error().notice;
    }
    // One queued copy is enough for the toast to replace a refusal's notice; with none queued, the
    // last refusal that had a text stands.
    if (!counted.empty())
        effects.notice = tr_plural("dupes.queued_toast", counted.size(), {{"trash", trash_display_name()}});
    return effects;
}

QueueBatchEffects receive_queue_batch(DupesState& state, CleanupState& cleanup, std::vector<ScanRecord>& scans,
                                      std::optional<std::size_t> current_scan) {
    QueueBatchEffects effects;
    if (!state.pending_queue) return effects;
    auto received = state.pending_queue->receiver.try_recv();
    // Empty means the check is still running. Another error means that no answer will come, and
    // the batch is given up below.
    if (!received && received.error() == RecvError::Empty) {
        effects.repaint_soon = true;
        return effects;
    }
    const PendingQueueBatch batch = std::move(*state.pending_queue);
    // Cleared even when the check failed, since a batch left here would make start_queue_extras
    // ignore every later click.
    state.pending_queue.reset();
    if (!received) return effects;
    return queue_checked_batch(cleanup, scans, current_scan, batch, *received);
}

std::optional<std::string> keep_click(DupesState& state, CleanupState& cleanup, std::vector<ScanRecord>& scans,
                                      std::optional<std::size_t> current_scan, std::size_t g, std::size_t c) {
    if (!current_scan || *current_scan >= scans.size()) return std::nullopt;
    ScanRecord& scan = scans[*current_scan];
    if (scan.scan_id != state.searched_scan_id || g >= state.keep_choice.size()) return std::nullopt;
    // The copy may be the very file the running move is taking away.
    if (cleanup.cleanup_job) return wait_notice();
    if (copy_queue_state(state, g, c) == CopyQueueState::Queued) {
        const std::optional<std::uint32_t> node =
            g < state.copy_nodes.size() && c < state.copy_nodes[g].size() ? state.copy_nodes[g][c] : std::nullopt;
        const auto& queue = scan.cleanup_queue;
        const auto at = node ? std::find(queue.begin(), queue.end(), *node) : queue.end();
        // The copy counts as queued but has no queue entry of its own, so there is nothing to take
        // out for it alone.
        if (at == queue.end()) return tr(current_language(), "dupes.folder_queued");
        state.keep_choice[g] = c;
        // The queue is addressed by position, not by node: an entry found third is removed as 2.
        unqueue_at(cleanup, scans, current_scan, static_cast<std::uint64_t>(at - queue.begin()));
        return std::nullopt;
    }
    state.keep_choice[g] = c;
    return std::nullopt;
}

}  // namespace qf
