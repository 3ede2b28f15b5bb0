#include "cleanup/cleanup_job.h"

#include <algorithm>
#include <utility>

#include "cleanup/cleanup_queue.h"
#include "cleanup/confirm_risk.h"
#include "cleanup/confirm_rows.h"
#include "cleanup/protection.h"
#include "cleanup/queue_changes.h"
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

namespace {

// Takes in moved items of `job` that were not taken in yet: each is placed in the scan's
// current tree (marked removed, off the queue) and joins the move's own undo entry, which
// the first of them opens.
void take_moved(CleanupState& state, std::vector<ScanRecord>& scans, std::optional<std::size_t> current_scan,
                SizeView total_sizes, CleanupJob& job, std::vector<MovedItem> items, CleanupEffects& effects) {
    if (items.empty()) return;
    job.taken += items.size();
    std::uint64_t scan_id = job.scan_id;
    if (const auto index = scan_index_by_id(scans, job.scan_id)) {
        ScanRecord& scan = scans[*index];
        const bool shown = current_scan == index;
        const bool sizes_known = shown && total_sizes.size() == scan.tree->nodes.size();
        bool placed = false;
        for (auto& item : items) {
            const auto now = place_in_tree(scan, item.node, item.path);
            if (!now) continue;
            item.node = *now;
            job.found_nodes.push_back(*now);
            if (sizes_known && *now < total_sizes.size()) job.found_size += total_sizes[*now];
            mark_removed(scan, *now);
            queue_erase_if(scan, [&](std::uint32_t queued) { return queued == *now; });
            placed = true;
        }
        if (placed) {
            scan.generation += 1;
            if (shown) effects.sizes_dirty = true;
        }
        scan_id = scan.scan_id;
    }
    // Every moved item can be put back, also one the current tree no longer has.
    if (job.undo_open && !state.undo_stack.empty()) {
        if (auto* entry = std::get_if<UndoMoved>(&state.undo_stack.back())) {
            for (auto& item : items) entry->items.push_back(std::move(item));
            return;
        }
    }
    state.undo_stack.push_back(UndoMoved{std::move(items), scan_id});
    job.undo_open = true;
}

}  // namespace

CleanupEffects apply_trash_outcome(CleanupState& state, std::vector<ScanRecord>& scans,
                                   std::optional<std::size_t> current_scan, SizeView total_sizes,
                                   CleanupJob& job, TrashOutcome outcome) {
    CleanupEffects effects;
    if (outcome.refused) {
        // Nothing moved: the queue stays as it is for the user to mend.
        effects.notice = std::move(*outcome.refused);
        return effects;
    }
    if (outcome.moved.size() > job.taken) {
        std::vector<MovedItem> rest(std::make_move_iterator(outcome.moved.begin() + static_cast<std::ptrdiff_t>(job.taken)),
                                    std::make_move_iterator(outcome.moved.end()));
        take_moved(state, scans, current_scan, total_sizes, job, std::move(rest), effects);
    }
    // What stays in the Trash: items put back while the move ran are not counted.
    const std::size_t moved_count = outcome.moved.size() - std::min(job.put_back, outcome.moved.size());
    const std::string trash = trash_display_name();
    const auto index = scan_index_by_id(scans, job.scan_id);
    if (!index) {
        std::string notice = tr_plural("trash.moved_simple", moved_count, {{"trash", trash}});
        if (!outcome.errors.empty()) notice += " " + failed_sentence(outcome.errors, trash);
        effects.notice = std::move(notice);
        return effects;
    }

    ScanRecord& scan = scans[*index];
    const bool shown = current_scan == index;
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
        for (const auto& item : job.items) {
            if (item.node == old_node) return place_in_tree(scan, old_node, item.path);
        }
        return std::nullopt;
    };
    std::vector<std::uint32_t> failed_now;
    for (const std::uint32_t node : outcome.failed) {
        if (const auto now = current_node_of(node)) failed_now.push_back(*now);
    }
    std::vector<std::uint32_t> risky_now;
    for (const std::uint32_t node : job.risky_nodes) {
        if (const auto now = current_node_of(node)) risky_now.push_back(*now);
    }
    const auto contains = [](const std::vector<std::uint32_t>& list, std::uint32_t node) {
        return std::find(list.begin(), list.end(), node) != list.end();
    };
    // A risky item never leaves its place: it is reported as one that stayed.
    std::uint64_t stayed = 0;
    std::uint64_t stayed_size = 0;
    for (const std::uint32_t node : risky_now) {
        if (contains(failed_now, node)) {
            ++stayed;
            stayed_size += size_of(node);
        }
    }
    const std::size_t found = job.found_nodes.size();

    std::vector<std::string> sentences;
    if (found != 0)
        sentences.push_back(tr_plural("trash.moved", found, {{"size", size_text(job.found_size)}, {"trash", trash}}));
    if (stayed != 0)
        sentences.push_back(tr_plural("trash.moved_perm", stayed, {{"size", size_text(stayed_size)}, {"trash", trash}}));
    if (moved_count > found)
        sentences.push_back(tr_plural("trash.moved_stale", moved_count - found, {{"trash", trash}}));
    if (!outcome.errors.empty()) sentences.push_back(failed_sentence(outcome.errors, trash));
    if (sentences.empty()) sentences.push_back(tr_plural("trash.moved_simple", 0, {{"trash", trash}}));
    effects.notice = join(sentences, " ");
    return effects;
}

CleanupEffects poll_cleanup_job(CleanupState& state, std::vector<ScanRecord>& scans,
                                std::optional<std::size_t> current_scan, SizeView total_sizes) {
    CleanupEffects effects;
    if (!state.cleanup_job) return effects;
    CleanupJob& running = *state.cleanup_job;
    if (running.progress) {
        std::vector<MovedItem> fresh;
        {
            std::lock_guard held(running.progress->lock);
            const auto& moved = running.progress->moved;
            if (moved.size() > running.taken)
                fresh.assign(moved.begin() + static_cast<std::ptrdiff_t>(running.taken), moved.end());
        }
        take_moved(state, scans, current_scan, total_sizes, running, std::move(fresh), effects);
    }
    auto received = running.results.try_recv();
    if (!received && received.error() == RecvError::Empty) {
        effects.repaint_soon = true;
        return effects;
    }
    CleanupJob job = std::move(*state.cleanup_job);
    state.cleanup_job.reset();
    if (!received) {
        // The worker ended without a word: nothing more is known to have moved.
        effects.notice = failed_sentence(
            {tr_args(current_language(), "trash.stopped", {{"trash", trash_display_name()}})}, trash_display_name());
        return effects;
    }
    CleanupEffects applied = apply_trash_outcome(state, scans, current_scan, total_sizes, job, std::move(*received));
    applied.sizes_dirty = applied.sizes_dirty || effects.sizes_dirty;
    return applied;
}

void forget_confirm_state(CleanupState& state) { state.confirm_state.reset(); }

bool cleanup_busy(const CleanupState& state) { return state.cleanup_job.has_value() || state.put_back_job.has_value(); }

ConfirmState* hold_confirm_state(CleanupState& state, const std::vector<ScanRecord>& scans,
                                 std::optional<std::size_t> current_scan, const RiskCheckStarter& starter,
                                 std::chrono::steady_clock::time_point now, std::chrono::milliseconds limit) {
    const auto drop = [&] {
        state.confirm_open = false;
        state.confirm_state.reset();
        return nullptr;
    };
    if (!state.confirm_open || cleanup_busy(state)) return drop();
    if (!current_scan || *current_scan >= scans.size()) return nullptr;
    const ScanRecord& scan = scans[*current_scan];
    if (scan.cleanup_queue.empty()) return drop();
    if (state.confirm_state && state.confirm_state->scan_id != scan.scan_id) {
        // The dialog was opened for a scan that is no longer the shown one.
        return drop();
    }
    const CleanupQueue& queue = scan.cleanup_queue;
    if (state.confirm_state && state.confirm_state->queue_revision != queue.revision()) {
        // Rows taken out of the queue only leave the state; any other change, or one while the
        // rows are still being made, asks afresh.
        const auto gone = state.confirm_state->listing ? std::nullopt
                                                       : rows_removed(state.confirm_state->queue_snapshot, queue);
        if (gone) {
            drop_removed_rows(*state.confirm_state, *gone, queue);
            if (!gone->empty()) state.confirm_state->acknowledged = false;
        } else {
            state.confirm_state.reset();
        }
    }
    if (!state.confirm_state) {
        state.confirm_state = ConfirmState{};
        state.confirm_state->queue_snapshot = queue.ids();
        state.confirm_state->queue_revision = queue.revision();
        state.confirm_state->scan_id = scan.scan_id;
        if (queue.size() <= ROWS_IN_FRAME) {
            ConfirmListing listing = list_confirm_rows(scan, home_dir());
            state.confirm_state->rows = std::move(listing.rows);
            state.confirm_state->check = start_risk_check(listing, starter, now);
        } else {
            state.confirm_state->listing = start_confirm_listing(scan, home_dir());
        }
    }
    ConfirmState& shown = *state.confirm_state;
    if (shown.listing) {
        auto listing = shown.listing->try_recv();
        if (!listing && listing.error() == RecvError::Disconnected) listing = list_confirm_rows(scan, home_dir());
        if (listing) {
            // The check's limit counts from here: the rows were being made until now.
            shown.listing.reset();
            shown.rows = std::move(listing->rows);
            shown.check = start_risk_check(*listing, starter, now);
        }
    }
    (void)poll_risk_check(shown, now, limit);
    return &shown;
}

ConfirmState* hold_confirm_state(CleanupState& state, const std::vector<ScanRecord>& scans,
                                 std::optional<std::size_t> current_scan, const TrashSetup& setup,
                                 const RepaintHandle& repaint) {
    return hold_confirm_state(state, scans, current_scan, [setup, repaint](std::vector<ScannedItem> items) {
        return start_trash_risk_check(std::move(items), setup, repaint);
    });
}

CleanupEffects apply_confirm_answer(CleanupState& state, std::vector<ScanRecord>& scans,
                                    std::optional<std::size_t> current_scan, const ConfirmAnswer& answer, bool closed,
                                    const CleanupStart& start) {
    CleanupEffects effects;
    if (!state.confirm_state || !current_scan || *current_scan >= scans.size() ||
        scans[*current_scan].scan_id != state.confirm_state->scan_id)
        return effects;
    // What the move needs of the dialog, taken only when it may start (not in every frame).
    std::vector<std::uint32_t> risky_nodes;
    std::vector<ConfirmedItem> confirmed;
    if (answer.confirmed) {
        for (const auto& item : state.confirm_state->risky) risky_nodes.push_back(item.node);
        confirmed = state.confirm_state->confirmed;
    }
    if (answer.remove_index) unqueue_at(state, scans, current_scan, *answer.remove_index);
    if (scans[*current_scan].cleanup_queue.empty() || closed) {
        state.confirm_open = false;
        state.confirm_state.reset();
    }
    // The button waits for the risk check and for the acknowledgement of risky items; an
    // answer that did not wait starts nothing.
    const bool may_start =
        !state.confirm_state || (!state.confirm_state->listing && !state.confirm_state->check &&
                                 (state.confirm_state->risky.empty() || state.confirm_state->acknowledged));
    if (answer.confirmed && may_start) {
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
    if (cleanup_busy(state)) {
        effects.notice = tr_args(current_language(), "trash.wait", {{"trash", trash_display_name()}});
        return effects;
    }
    if (!current_scan || *current_scan >= scans.size()) return effects;
    const ScanRecord& scan = scans[*current_scan];
    DuplicateGuardAnswer guard;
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
    auto done = std::make_shared<std::atomic<std::uint64_t>>(0);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    const std::uint64_t total = items.size();
    auto progress = std::make_shared<TrashProgress>();
    TrashWorkerInput input{scan.target.root, items, done, stop, std::move(sender), start.repaint, start.setup,
                           std::move(guard.before_first_move), progress};
    const ScanRootFacts& root = scan.tree->root_facts;
    if (root.known) input.root_identity = FileIdentity{root.device, root.inode, FileKind::Folder};
    input.skipped_mounts = root.skipped_mounts;
    spawn_detached("trash", [input = std::move(input)]() mutable { trash_thread_body(std::move(input)); });
    state.cleanup_job = CleanupJob{};
    CleanupJob& job = *state.cleanup_job;
    job.results = std::move(receiver);
    job.risky_nodes = std::move(risky_nodes);
    job.done = done;
    job.scan_id = scan.scan_id;
    job.total = total;
    job.stop = stop;
    job.items = std::move(items);
    job.progress = std::move(progress);
    effects.repaint_soon = true;
    return effects;
}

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
