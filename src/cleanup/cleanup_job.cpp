/*
 * Carries a cleanup from the confirmation dialog to its result, as calls made from the UI's
 * frames. The dialog's state and its risk check are held between frames; an accepted answer starts
 * a detached worker, whose channel, counters and item list are kept as the one running job.
 * Polling takes the outcome out of that channel and applies it to the scan. Scans are found again
 * by id and items by path, because a rescan may have replaced the tree while the worker ran.
 */
#include "cleanup/cleanup_job.h"

#include <algorithm>
#include <utility>

#include "cleanup/cleanup_queue.h"
#include "cleanup/confirm_risk.h"
#include "cleanup/protection.h"
#include "core/scan_by_id.h"
#include "cleanup/trash_risk.h"
#include "cleanup/trash_worker.h"
#include "core/path_compare.h"
#include "core/tree_query.h"
#include "platform/thread.h"
#include "settings/format.h"
#include "settings/text_lookup.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

// Puts the separator between texts only, so one text comes back unchanged and an empty list gives
// an empty string.
std::string join(const std::vector<std::string>& texts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += separator;
        out += texts[i];
    }
    return out;
}

// Where an item of `path`, once node `node`, is in the scan's current tree: at its own index
// when that node still has this path, else at whatever node the path names below the root.
std::optional<std::uint32_t> place_in_tree(const ScanRecord& scan, std::uint32_t node, const fs::path& path) {
    const auto& nodes = scan.tree->nodes;
    // The index is checked first because a rescanned tree can be smaller. The path is compared
    // because the same index can now name another file: if node 12 was /a/b and is now /a/c, the
    // lookup by path decides.
    if (node < nodes.size()) {
        if (const auto own = node_path(nodes, node); own && paths_equal(*own, path)) return node;
    }
    const auto below = path_below(path, scan.target.root);
    if (!below) return std::nullopt;
    return find_node_by_path(nodes, *below);
}

std::string failed_sentence(const std::vector<std::string>& errors, const std::string& trash) {
    const std::string joined = join(errors, "; ");
    return tr_args(current_language(), "trash.failed", {{"trash", trash}, {"errors", joined}});
}

}  // namespace

// Works in a fixed order: the job's moved, failed and risky nodes are translated to indices of the
// current tree, then the tree is marked, the queue trimmed, the undo entry stored and the notice
// built from the counts. A refusal or a scan that is gone returns earlier.
CleanupEffects apply_trash_outcome(CleanupState& state, std::vector<ScanRecord>& scans,
                                   std::optional<std::size_t> current_scan, SizeView total_sizes,
                                   const CleanupJob& job, TrashOutcome outcome) {
    CleanupEffects effects;
    if (outcome.refused) {
        // Nothing moved: the queue stays as it is for the user to mend.
        effects.notice = std::move(*outcome.refused);
        return effects;
    }
    const std::string trash = trash_display_name();
    const auto index = scan_index_by_id(scans, job.scan_id);
    if (!index) {
        // Counted before the list is moved into the undo entry, which is kept even though the scan
        // is gone.
        const std::size_t moved = outcome.moved.size();
        if (!outcome.moved.empty()) state.undo_stack.push_back(UndoMoved{std::move(outcome.moved), job.scan_id});
        std::string notice = tr_plural("trash.moved_simple", moved, {{"trash", trash}});
        if (!outcome.errors.empty()) notice += " " + failed_sentence(outcome.errors, trash);
        effects.notice = std::move(notice);
        return effects;
    }

    ScanRecord& scan = scans[*index];
    const bool shown = current_scan == index;
    // The sizes belong to the shown scan, and a differing length means they were made for another
    // tree. Unknown sizes then add 0, and the notice leaves the size out instead of showing a
    // zero.
    const bool sizes_known = shown && total_sizes.size() == scan.tree->nodes.size();
    const auto size_of = [&](std::uint32_t node) -> std::uint64_t {
        return sizes_known && node < total_sizes.size() ? total_sizes[node] : 0;
    };
    const auto size_text = [&](std::uint64_t bytes) {
        return sizes_known ? " (" + format_size(bytes) + ")" : std::string();
    };
    // The job's own items, so that nodes of the tree the job started on can be placed in
    // the tree as it is now, even when a rescan replaced it meanwhile.
    const auto current_node_of = [&](std::uint32_t old_node) -> std::optional<std::uint32_t> {
        // Failed and risky nodes arrive as bare indices of the old tree; the job's item list
        // supplies the path needed to find them now.
        for (const auto& item : job.items) {
            if (item.node == old_node) return place_in_tree(scan, old_node, item.path);
        }
        return std::nullopt;
    };

    std::vector<std::uint32_t> found_nodes;
    std::uint64_t found_size = 0;
    for (auto& item : outcome.moved) {
        if (const auto now = place_in_tree(scan, item.node, item.path)) {
            // The undo entry below takes over these items, so it carries the current index; an
            // item without a place keeps its old one.
            item.node = *now;
            found_nodes.push_back(*now);
            found_size += size_of(*now);
        }
    }
    std::vector<std::uint32_t> failed_now;
    for (const std::uint32_t node : outcome.failed) {
        if (const auto now = current_node_of(node)) failed_now.push_back(*now);
    }
    std::vector<std::uint32_t> risky_now;
    for (const std::uint32_t node : job.risky_nodes) {
        if (const auto now = current_node_of(node)) risky_now.push_back(*now);
    }

    if (!found_nodes.empty()) {
        // Raised once per outcome, however many nodes are marked, and left alone when the current
        // tree has none of the moved items.
        scan.generation += 1;
        for (const std::uint32_t node : found_nodes) {
            mark_removed(scan, node);
        }
    }
    const auto contains = [](const std::vector<std::uint32_t>& list, std::uint32_t node) {
        return std::find(list.begin(), list.end(), node) != list.end();
    };
    // A row leaves only if it moved and did not also fail. With queue 4, 7, 9, found 4, 7 and
    // failed 7, the queue becomes 7, 9.
    std::erase_if(scan.cleanup_queue, [&](std::uint32_t node) {
        return !contains(failed_now, node) && contains(found_nodes, node);
    });
    // A risky item never leaves its place: it is reported as one that stayed.
    std::uint64_t stayed = 0;
    std::uint64_t stayed_size = 0;
    for (const std::uint32_t node : risky_now) {
        if (contains(failed_now, node)) {
            ++stayed;
            stayed_size += size_of(node);
        }
    }
    // Taken before the list is moved into the undo entry, since the notice still needs the count.
    const std::size_t moved_count = outcome.moved.size();
    if (!outcome.moved.empty()) {
        // Every moved item can be put back, also one the current tree no longer has.
        state.undo_stack.push_back(UndoMoved{std::move(outcome.moved), scan.scan_id});
    }
    // Marks on a scan that is not shown leave the displayed sizes unaffected, so no recalculation
    // is asked for.
    if (!found_nodes.empty() && shown) effects.sizes_dirty = true;

    std::vector<std::string> sentences;
    if (!found_nodes.empty())
        sentences.push_back(tr_plural("trash.moved", found_nodes.size(),
                                      {{"size", size_text(found_size)}, {"trash", trash}}));
    if (stayed != 0)
        sentences.push_back(tr_plural("trash.moved_perm", stayed, {{"size", size_text(stayed_size)}, {"trash", trash}}));
    // The difference is what moved without a place in the current tree: 5 moved and 3 found give 2
    // here.
    if (moved_count > found_nodes.size())
        sentences.push_back(tr_plural("trash.moved_stale", moved_count - found_nodes.size(), {{"trash", trash}}));
    if (!outcome.errors.empty()) sentences.push_back(failed_sentence(outcome.errors, trash));
    // With nothing moved and no error reported, the notice would be empty; a count of zero is told
    // instead.
    if (sentences.empty()) sentences.push_back(tr_plural("trash.moved_simple", 0, {{"trash", trash}}));
    effects.notice = join(sentences, " ");
    return effects;
}

CleanupEffects poll_cleanup_job(CleanupState& state, std::vector<ScanRecord>& scans,
                                std::optional<std::size_t> current_scan, SizeView total_sizes) {
    CleanupEffects effects;
    if (!state.cleanup_job) return effects;
    auto received = state.cleanup_job->results.try_recv();
    // An empty channel means the worker is still busy. Any other error means no outcome will come,
    // and is handled below as a worker that ended.
    if (!received && received.error() == RecvError::Empty) {
        effects.repaint_soon = true;
        return effects;
    }
    TrashOutcome outcome;
    if (received) {
        outcome = std::move(*received);
    } else {
        outcome.errors.push_back(
            tr_args(current_language(), "trash.stopped", {{"trash", trash_display_name()}}));
    }
    // Taken out before the outcome is applied, so the state no longer counts as busy while the
    // item list stays at hand. The reset is needed because an optional that was moved from still
    // holds a value.
    const CleanupJob job = std::move(*state.cleanup_job);
    state.cleanup_job.reset();
    if (!received) {
        // The worker ended without a word: nothing is known to have moved.
        effects.notice = failed_sentence(outcome.errors, trash_display_name());
        return effects;
    }
    return apply_trash_outcome(state, scans, current_scan, total_sizes, job, std::move(outcome));
}

void forget_confirm_state(CleanupState& state) { state.confirm_state.reset(); }

// A job counts as running until its optional is reset, so a finished move still blocks others
// until polling has taken its result.
bool cleanup_busy(const CleanupState& state) { return state.cleanup_job.has_value() || state.put_back_job.has_value(); }

ConfirmState* hold_confirm_state(CleanupState& state, const std::vector<ScanRecord>& scans,
                                 std::optional<std::size_t> current_scan, const RiskCheckStarter& starter,
                                 std::chrono::steady_clock::time_point now, std::chrono::milliseconds limit) {
    // Clears the request along with the state; otherwise the next frame would build the dialog
    // again.
    const auto drop = [&] {
        state.confirm_open = false;
        state.confirm_state.reset();
        return nullptr;
    };
    if (!state.confirm_open || cleanup_busy(state)) return drop();
    // Without a valid shown scan there is nothing to draw, but the request and the state are kept.
    if (!current_scan || *current_scan >= scans.size()) return nullptr;
    const ScanRecord& scan = scans[*current_scan];
    if (scan.cleanup_queue.empty()) return drop();
    if (state.confirm_state && state.confirm_state->scan_id != scan.scan_id) {
        // The dialog was opened for a scan that is no longer the shown one.
        return drop();
    }
    // Walks the old queue and advances on each match. From 3, 5, 8 to 3, 8 both are matched, so it
    // is true; to 8, 3 only the 8 is matched, so it is false.
    const auto only_removed = [&](const std::vector<std::uint32_t>& before) {
        // The queue is what it was less some rows, in the same order.
        std::size_t at = 0;
        for (const std::uint32_t node : before) {
            if (at < scan.cleanup_queue.size() && scan.cleanup_queue[at] == node) ++at;
        }
        return at == scan.cleanup_queue.size();
    };
    if (state.confirm_state && state.confirm_state->queue_snapshot != scan.cleanup_queue &&
        only_removed(state.confirm_state->queue_snapshot)) {
        drop_removed_rows(*state.confirm_state, scan.cleanup_queue);
        // The acknowledgement was given for the earlier list, so the user has to give it again for
        // the shorter one.
        state.confirm_state->acknowledged = false;
    }
    // Reached with no state yet, or with a queue that gained or reordered rows. The fresh state
    // forgets earlier answers, because they do not cover the new rows.
    if (!state.confirm_state || state.confirm_state->queue_snapshot != scan.cleanup_queue) {
        state.confirm_state = ConfirmState{};
        state.confirm_state->queue_snapshot = scan.cleanup_queue;
        state.confirm_state->scan_id = scan.scan_id;
        state.confirm_state->check = start_risk_check(scan.cleanup_queue, scan, starter, now);
    }
    (void)poll_risk_check(*state.confirm_state, now, limit);
    // Points into the optional inside the state, so it must not be used after the state is reset,
    // as applying an answer can do.
    return &*state.confirm_state;
}

ConfirmState* hold_confirm_state(CleanupState& state, const std::vector<ScanRecord>& scans,
                                 std::optional<std::size_t> current_scan, const TrashSetup& setup,
                                 const RepaintHandle& repaint) {
    // Setup and repaint handle are captured by value, so the starter does not depend on the
    // caller's references. Time and limit come from the declared defaults.
    return hold_confirm_state(state, scans, current_scan, [setup, repaint](std::vector<std::filesystem::path> paths) {
        return start_trash_risk_check(std::move(paths), setup, repaint);
    });
}

CleanupEffects apply_confirm_answer(CleanupState& state, std::vector<ScanRecord>& scans,
                                    std::optional<std::size_t> current_scan, const ConfirmAnswer& answer, bool closed,
                                    const CleanupStart& start) {
    CleanupEffects effects;
    // An answer counts only for the scan the dialog was built for; a changed selection makes it
    // void.
    if (!state.confirm_state || !current_scan || *current_scan >= scans.size() ||
        scans[*current_scan].scan_id != state.confirm_state->scan_id)
        return effects;
    // Risky nodes and confirmed identities are copied out first, because the state holding them
    // may be reset below while the move still needs both.
    std::vector<std::uint32_t> risky_nodes;
    for (const auto& item : state.confirm_state->risky) risky_nodes.push_back(item.node);
    std::vector<ConfirmedItem> confirmed = state.confirm_state->confirmed;
    // The row goes before the queue is tested, so removing the last one also closes the dialog.
    if (answer.remove_index) unqueue_at(state, scans, current_scan, *answer.remove_index);
    if (scans[*current_scan].cleanup_queue.empty() || closed) {
        state.confirm_open = false;
        state.confirm_state.reset();
    }
    // The button waits for the risk check and for the acknowledgement of risky items; an
    // answer that did not wait starts nothing.
    const bool may_start = !state.confirm_state || (!state.confirm_state->check &&
                                                     (state.confirm_state->risky.empty() || state.confirm_state->acknowledged));
    if (answer.confirmed && may_start) {
        // The dialog closes before the start is tried, so a start that is refused shows its notice
        // without the dialog.
        state.confirm_open = false;
        state.confirm_state.reset();
        return start_cleanup_move(state, scans, current_scan, std::move(risky_nodes), confirmed, start);
    }
    return effects;
}

CleanupEffects start_cleanup_move(CleanupState& state, std::vector<ScanRecord>& scans,
                                  std::optional<std::size_t> current_scan, std::vector<std::uint32_t> risky_nodes,
                                  std::span<const ConfirmedItem> confirmed, const CleanupStart& start) {
    CleanupEffects effects;
    // A second start would overwrite the stored job and lose the receiver of the running one.
    if (cleanup_busy(state)) {
        effects.notice = tr_args(current_language(), "trash.wait", {{"trash", trash_display_name()}});
        return effects;
    }
    if (!current_scan || *current_scan >= scans.size()) return effects;
    const ScanRecord& scan = scans[*current_scan];
    DuplicateGuardAnswer guard;
    // The guard is asked before any item is collected or a thread started, so a refusal leaves the
    // queue and the job untouched. Its later check travels with the worker's input.
    if (start.duplicate_guard) {
        guard = start.duplicate_guard(scan);
        if (guard.refusal) {
            effects.notice = std::move(*guard.refusal);
            return effects;
        }
    }
    std::vector<TrashJobItem> items = collect_trash_job_items(scan, confirmed);
    if (items.empty()) return effects;

    auto [sender, receiver] = make_channel<TrashOutcome>();
    // The counter and the stop flag are shared by pointer because the worker is detached and may
    // outlive the job kept in the state.
    auto done = std::make_shared<std::atomic<std::uint64_t>>(0);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    const std::uint64_t total = items.size();
    TrashWorkerInput input{scan.target.root, items, done, stop, std::move(sender), start.repaint, start.setup,
                           std::move(guard.before_first_move)};
    // The lambda is mutable so that it can hand its captured input on by move; the channel's
    // sender goes to the worker with it.
    if (!spawn_detached("trash", [input = std::move(input)]() mutable { trash_thread_body(std::move(input)); })) {
        // EAGAIN is the usual error for a thread the system has no resources for. No job is
        // stored, so the queue stays and the move can be tried again.
        const Error error = error_from_errno(EAGAIN);
        effects.notice = failed_sentence({error.text}, trash_display_name());
        return effects;
    }
    // Stored only once the thread has started, because a stored job makes the state busy until an
    // outcome or a closed channel is polled.
    state.cleanup_job =
        CleanupJob{std::move(receiver), std::move(risky_nodes), done, scan.scan_id, total, stop, std::move(items)};
    effects.repaint_soon = true;
    return effects;
}

// Asks a running job to stop, then waits for its result, which is dropped because no frame follows
// to show it. The limit applies to each wait separately: with 2 seconds and both jobs present,
// closing can take up to 4.
void finish_cleanup_on_exit(CleanupState& state, std::chrono::milliseconds limit) {
    if (state.cleanup_job) {
        if (state.cleanup_job->stop) state.cleanup_job->stop->store(true);
        (void)state.cleanup_job->results.recv_for(limit);
    }
    if (state.put_back_job) {
        if (state.put_back_job->stop) state.put_back_job->stop->store(true);
        (void)state.put_back_job->results.recv_for(limit);
    }
}

}  // namespace qf
