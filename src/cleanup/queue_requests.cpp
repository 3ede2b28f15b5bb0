/*
 * Keeps the user's edits in one first-in, first-out list, state.queue_edits, and applies them from
 * the front. The request functions push an edit and then pump. pump_queue_edits takes the running
 * check's answer, applies edits until it meets an addition without one, and hands the additions
 * still unasked to the next check through start_check. One check at most runs at a time, held in
 * state.queue_check. The effects of the edits applied in one call are merged into a single result
 * for the caller.
 */
#include "cleanup/queue_requests.h"

#include <algorithm>
#include <utility>

#include "cleanup/cleanup_job.h"
#include "cleanup/cleanup_queue.h"
#include "cleanup/protection.h"
#include "core/scan_by_id.h"
#include "cleanup/undo.h"
#include "settings/node_label.h"
#include "settings/text_lookup.h"

namespace qf {
namespace {

// The words for a refusal the queue leaves silent: the user pressed a key or dropped an item
// and should learn why nothing happened.
std::string refusal_notice(const std::vector<ScanRecord>& scans, std::optional<std::size_t> current_scan,
                           const QueueRefusal& refusal, std::uint32_t node) {
    // A refusal that brings its own words wins; the texts below need the node's name and so a
    // shown scan whose tree holds the node.
    if (!refusal.notice.empty()) return refusal.notice;
    if (!current_scan || *current_scan >= scans.size()) return {};
    const auto& tree = scans[*current_scan].tree;
    if (!tree || node >= tree->nodes.size()) return {};
    const std::string name = node_label(tree->nodes, node);
    switch (refusal.kind) {
    case QueueRefusalKind::NoPath: return tr_args_current("cleanup.not_real", {"name", name});
    case QueueRefusalKind::Root: return tr_args_current("cleanup.root_refused", {"name", name});
    case QueueRefusalKind::Removed:
        return tr_args(current_language(), "cleanup.already_removed",
                       {{"name", name}, {"trash", trash_display_name()}});
    case QueueRefusalKind::AlreadyQueued: return tr_args_current("cleanup.already_queued", {"name", name});
    // These give an empty text, which the callers turn into no notice at all.
    case QueueRefusalKind::NoScan:
    case QueueRefusalKind::MoveRunning:
    case QueueRefusalKind::Protected: break;
    }
    return {};
}

// Later effects join earlier ones: the last notice stands.
void merge(CleanupEffects& into, CleanupEffects more) {
    if (more.notice) into.notice = std::move(more.notice);
    into.sizes_dirty = into.sizes_dirty || more.sizes_dirty;
    into.repaint_soon = into.repaint_soon || more.repaint_soon;
    if (!more.refresh_paths.empty()) {
        // The paths share one scan id, so paths of different scans cannot be mixed: two paths of
        // scan 3 followed by one of scan 4 leave only the last.
        if (into.refresh_paths.empty() || into.refresh_scan_id != more.refresh_scan_id) into.refresh_paths.clear();
        into.refresh_scan_id = more.refresh_scan_id;
        for (auto& path : more.refresh_paths) into.refresh_paths.push_back(std::move(path));
    }
}

// Applies one edit that is ready. The scan is compared by id, not by index, because the list of
// scans or the shown scan may have changed while the edit waited.
CleanupEffects apply_edit(CleanupState& state, std::vector<ScanRecord>& scans, std::optional<std::size_t> current_scan,
                          const QueueEdit& edit, const RepaintHandle& repaint) {
    CleanupEffects effects;
    const bool same_scan = current_scan && *current_scan < scans.size() && scans[*current_scan].scan_id == edit.scan_id;
    switch (edit.kind) {
    case QueueEditKind::Add: {
        // The verdict was about the tree the node was picked in: any other tree, another
        // scan shown, or a check that never answered, and the addition is dropped.
        if (!same_scan || !edit.verdict) break;
        const ScanRecord& scan = scans[*current_scan];
        // Node indices mean something only within one tree, so a new generation makes the index
        // useless even under the same scan id.
        if (scan.generation != edit.generation || !scan.tree || edit.node >= scan.tree->nodes.size()) break;
        // The verdict is an optional within an optional: the outer one says whether the check
        // answered, the inner one holds the reason against queueing, or nothing when the rules
        // allow it.
        const auto queued = queue_checked_for_cleanup(state, scans, current_scan, edit.node, *edit.verdict);
        if (!queued) {
            std::string text = refusal_notice(scans, current_scan, queued.error(), edit.node);
            if (!text.empty()) effects.notice = std::move(text);
        }
        break;
    }
    case QueueEditKind::Clear:
        // Looked up by id, so a queue can be cleared while another scan is shown.
        if (const auto index = scan_index_by_id(scans, edit.scan_id)) clear_cleanup_queue(state, scans, *index);
        break;
    case QueueEditKind::Review:
        if (same_scan && !cleanup_busy(state)) state.confirm_open = true;
        break;
    case QueueEditKind::Undo: effects = undo_last(state, scans, repaint); break;
    }
    return effects;
}

// Hands every addition that waits without a check to one new check.
void start_check(CleanupState& state, const RepaintHandle& repaint) {
    std::vector<std::filesystem::path> paths;
    for (QueueEdit& edit : state.queue_edits) {
        if (edit.kind != QueueEditKind::Add || edit.asked || edit.answered) continue;
        // Marks the addition as part of this check, so a later one does not ask again. Paths are
        // collected in list order, which is how pump_queue_edits pairs the verdicts with their
        // edits.
        edit.asked = true;
        paths.push_back(edit.path);
    }
    if (paths.empty()) return;
    state.queue_check = state.protection_starter ? state.protection_starter(std::move(paths))
                                                 : start_protection_check(std::move(paths), repaint);
}

}  // namespace

// The first round takes an earlier answer, applies what is ready and may start a check; the second
// looks once for that check's answer. It never blocks.
CleanupEffects pump_queue_edits(CleanupState& state, std::vector<ScanRecord>& scans,
                                std::optional<std::size_t> current_scan, const RepaintHandle& repaint) {
    CleanupEffects effects;
    // A check that answers at once (a small batch on a quick disk) is taken in the same call.
    for (int round = 0; round < 2; ++round) {
        if (state.queue_check) {
            auto answer = state.queue_check->try_recv();
            if (!answer && answer.error() == RecvError::Empty) {
                // The front of the list is an addition of this check, so nothing behind it may run
                // yet. The repaint brings the next look at the channel.
                effects.repaint_soon = true;
                return effects;
            }
            // The answer, or a check that ended without one: its additions are then dropped.
            std::size_t i = 0;
            for (QueueEdit& edit : state.queue_edits) {
                if (edit.kind != QueueEditKind::Add || !edit.asked || edit.answered) continue;
                if (answer && i < answer->protection.size()) edit.verdict = std::move(answer->protection[i]);
                // Set even without a verdict, or the addition would block the list for good;
                // apply_edit then drops it.
                edit.answered = true;
                ++i;
            }
            state.queue_check.reset();
        }
        while (!state.queue_edits.empty()) {
            const QueueEdit& front = state.queue_edits.front();
            if (front.kind == QueueEditKind::Add && !front.answered) break;
            merge(effects, apply_edit(state, scans, current_scan, front, repaint));
            // Removed only after it was applied, since `front` refers into the list.
            state.queue_edits.pop_front();
        }
        if (state.queue_edits.empty()) break;
        start_check(state, repaint);
    }
    effects.repaint_soon = effects.repaint_soon || !state.queue_edits.empty();
    return effects;
}

CleanupEffects request_queue_add(CleanupState& state, std::vector<ScanRecord>& scans,
                                 std::optional<std::size_t> current_scan, std::uint32_t node,
                                 std::optional<std::optional<std::string>> known, const RepaintHandle& repaint) {
    auto path = queue_candidate(state, scans, current_scan, node);
    if (!path) {
        CleanupEffects refused;
        std::string text = refusal_notice(scans, current_scan, path.error(), node);
        if (!text.empty()) refused.notice = std::move(text);
        return refused;
    }
    // Relies on queue_candidate having failed when no scan is shown.
    const ScanRecord& scan = scans[*current_scan];
    QueueEdit edit;
    edit.kind = QueueEditKind::Add;
    edit.scan_id = scan.scan_id;
    edit.generation = scan.generation;
    edit.node = node;
    edit.path = std::move(*path);
    // A known verdict spares the addition its check but not its turn: it still waits behind
    // earlier edits. A known "no reason" counts as answered too.
    edit.answered = known.has_value();
    edit.verdict = std::move(known);
    state.queue_edits.push_back(std::move(edit));
    return pump_queue_edits(state, scans, current_scan, repaint);
}

CleanupEffects request_queue_edit(CleanupState& state, std::vector<ScanRecord>& scans,
                                  std::optional<std::size_t> current_scan, QueueEditKind kind,
                                  const RepaintHandle& repaint) {
    if (current_scan && *current_scan < scans.size())
        return request_scan_queue_edit(state, scans, *current_scan, current_scan, kind, repaint);
    // With no scan shown only an undo has something to act on; it needs no scan id, as apply_edit
    // does not read one for it.
    if (kind != QueueEditKind::Undo) return {};
    QueueEdit edit;
    edit.kind = kind;
    state.queue_edits.push_back(std::move(edit));
    return pump_queue_edits(state, scans, current_scan, repaint);
}

CleanupEffects request_scan_queue_edit(CleanupState& state, std::vector<ScanRecord>& scans, std::size_t scan_index,
                                       std::optional<std::size_t> current_scan, QueueEditKind kind,
                                       const RepaintHandle& repaint) {
    if (scan_index >= scans.size()) return {};
    QueueEdit edit;
    edit.kind = kind;
    edit.scan_id = scans[scan_index].scan_id;
    state.queue_edits.push_back(std::move(edit));
    // Passes the shown scan, not `scan_index`: a Review whose scan is not the shown one when its
    // turn comes opens nothing.
    return pump_queue_edits(state, scans, current_scan, repaint);
}

bool queue_check_waiting(const CleanupState& state, std::uint64_t scan_id) {
    return std::ranges::any_of(state.queue_edits, [&](const QueueEdit& e) {
        // Counts additions not yet handed to a check as well as those in the running one.
        return e.kind == QueueEditKind::Add && !e.answered && e.scan_id == scan_id;
    });
}

}  // namespace qf
