/*
 * Reverts the newest entry of the undo stack. Queue edits are undone in place on the scan the
 * entry belongs to, while a move starts a worker that restores each item from its Trash entry and
 * sends one outcome through a channel. The frame loop polls for that outcome; until it is applied
 * the job stays in the cleanup state and further undo calls are turned away. Items that were not
 * restored go back on the stack as a new entry, so a later undo tries just those again.
 */
#include "cleanup/undo.h"

#include <algorithm>
#include <utility>

#include "cleanup/protection.h"
#include "core/scan_by_id.h"
#include "cleanup/trash_worker.h"
#include "platform/thread.h"
#include "settings/text_lookup.h"

namespace qf {
namespace {

// Only a NotFound without an errno gets the Trash wording; one that carries an errno keeps the
// system's text, unless that errno is EEXIST.
std::string put_back_error_text(const Error& error) {
    if (error.kind == ErrorKind::NotFound && error.errno_value == 0)
        return tr_args(current_language(), "trash.err_not_found", {{"trash", trash_display_name()}});
    if (error.errno_value == EEXIST) return tr(current_language(), "trash.err_exists");
    return error.text;
}

}  // namespace

PutBackOutcome put_back_items(const std::vector<MovedItem>& items, const std::optional<std::filesystem::path>& root,
                              const std::atomic<bool>* stop) {
    PutBackOutcome outcome;
    for (const auto& item : items) {
        // Items skipped after a stop are kept for another undo but add no error, since nothing was
        // tried.
        if (stop && stop->load()) {
            outcome.not_put_back.push_back(item);
            continue;
        }
        if (auto done = trash_put_back(item.entry); done) {
            outcome.put_back.push_back(item.path);
            // A leftover record is no failure: the item itself is back and counts as put back.
            if (done->info_left) outcome.records_left.push_back(item.path.string() + ": " + done->info_left->text);
        } else {
            outcome.errors.push_back(item.path.string() + ": " + put_back_error_text(done.error()));
            outcome.not_put_back.push_back(item);
        }
    }
    // The root is probed last, and only when nothing came back and at least one item failed. One
    // restored item already shows that the disk answers, and without an open scan there is no root
    // to ask.
    outcome.root_gone = outcome.put_back.empty() && !outcome.errors.empty() && root && root_is_gone(*root);
    return outcome;
}

CleanupEffects undo_last(CleanupState& state, std::vector<ScanRecord>& scans, const RepaintHandle& repaint) {
    CleanupEffects effects;
    if (state.cleanup_job || state.put_back_job) {
        // Nothing may race the worker; the user learns why nothing happened.
        effects.notice = tr_args(current_language(), "trash.wait", {{"trash", trash_display_name()}});
        return effects;
    }
    if (state.undo_stack.empty()) {
        effects.notice = tr(current_language(), "undo.nothing");
        return effects;
    }
    // The entry leaves the stack before its scan is looked up, so a queue edit whose scan is no
    // longer open is used up without effect.
    UndoEntry entry = std::move(state.undo_stack.back());
    state.undo_stack.pop_back();
    const auto index = scan_index_by_id(scans, undo_scan_id(entry));
    if (auto* queued = std::get_if<UndoQueued>(&entry)) {
        if (!index) return effects;
        auto& queue = scans[*index].cleanup_queue;
        // Takes the node out and appends the covered nodes at the end, not at their former places:
        // queue 3, 7, 9 with node 7 covering 5 and 6 becomes 3, 9, 5, 6.
        std::erase(queue, queued->node);
        queue.insert(queue.end(), queued->covered.begin(), queued->covered.end());
    } else if (auto* unqueued = std::get_if<UndoUnqueued>(&entry)) {
        if (!index) return effects;
        auto& queue = scans[*index].cleanup_queue;
        // The queue may be shorter now than when the entry was made, so the position is clamped:
        // index 5 in a queue of 3 inserts at the end instead of past it.
        const std::size_t at = std::min<std::uint64_t>(unqueued->index, queue.size());
        queue.insert(queue.begin() + static_cast<std::ptrdiff_t>(at), unqueued->node);
    } else if (auto* cleared = std::get_if<UndoCleared>(&entry)) {
        if (!index) return effects;
        // Replaces whatever the queue holds now.
        scans[*index].cleanup_queue = std::move(cleared->saved);
    } else if (auto* moved = std::get_if<UndoMoved>(&entry)) {
        // Stays empty when the scan is closed; the items are still put back, but a missing disk is
        // then not told apart.
        std::optional<std::filesystem::path> root;
        if (index) root = scans[*index].target.root;
        auto [sender, receiver] = make_channel<PutBackOutcome>();
        auto stop = std::make_shared<std::atomic<bool>>(false);
        // Copies the items, the root and the sender, because the fallback below needs the
        // originals if no thread starts.
        auto body = [items = moved->items, root, stop, sender, repaint]() {
            sender.send(put_back_items(items, root, stop.get()));
            repaint.request();
        };
        // The body is passed as a copy. The local senders end with this function, so afterwards
        // the worker's copy alone keeps the channel open.
        if (!spawn_detached("put-back", body)) {
            // No thread: put back here rather than lose the step.
            sender.send(put_back_items(moved->items, root, nullptr));
        }
        // Set for both ways: after the fallback the outcome already waits in the channel, and the
        // next poll applies it like a worker's.
        state.put_back_job = PutBackJob{std::move(receiver), moved->scan_id, stop};
        effects.repaint_soon = true;
    }
    return effects;
}

CleanupEffects poll_put_back_job(CleanupState& state, std::vector<ScanRecord>& scans,
                                 std::optional<std::size_t> current_scan) {
    CleanupEffects effects;
    if (!state.put_back_job) return effects;
    auto received = state.put_back_job->results.try_recv();
    // Empty means the worker is still busy, so another frame is asked for to poll again. Any other
    // error means the channel closed without an outcome.
    if (!received && received.error() == RecvError::Empty) {
        effects.repaint_soon = true;
        return effects;
    }
    // Copied out first, as the reset destroys the job. The received outcome is a separate value
    // and survives it.
    const std::uint64_t scan_id = state.put_back_job->scan_id;
    state.put_back_job.reset();
    if (!received) {
        effects.notice = tr_args(current_language(), "undo.failed",
                                 {{"errors", tr_args(current_language(), "trash.stopped",
                                                     {{"trash", trash_display_name()}})}});
        return effects;
    }
    PutBackOutcome& outcome = *received;
    // If 2 of 5 items fail, the new top entry holds those 2 under the same scan id.
    if (!outcome.not_put_back.empty()) state.undo_stack.push_back(UndoMoved{std::move(outcome.not_put_back), scan_id});
    const auto index = scan_index_by_id(scans, scan_id);
    effects.refresh_scan_id = scan_id;
    // The restored paths are moved out here, so the test for "nothing came back" further down
    // reads `refresh_paths`, not the outcome.
    effects.refresh_paths = std::move(outcome.put_back);
    // Checking `index` first matters: two empty optionals compare equal, and a closed scan would
    // pass for the current one.
    if (index && current_scan == index) effects.sizes_dirty = true;
    if (outcome.errors.empty()) {
        effects.notice = tr_args(current_language(), "undo.put_back", {{"trash", trash_display_name()}});
        if (!outcome.records_left.empty()) {
            std::string joined;
            for (std::size_t i = 0; i < outcome.records_left.size(); ++i)
                joined += (i ? "; " : "") + outcome.records_left[i];
            *effects.notice += " " + tr_args(current_language(), "undo.record_left",
                                             {{"trash", trash_display_name()}, {"errors", joined}});
        }
    } else if (effects.refresh_paths.empty() && index && outcome.root_gone) {
        // One notice about the disk stands in for a list of errors that would name every failed
        // item.
        effects.notice = tr(current_language(), "undo.disk_gone");
    } else {
        std::string joined;
        for (std::size_t i = 0; i < outcome.errors.size(); ++i) joined += (i ? "; " : "") + outcome.errors[i];
        effects.notice = tr_args(current_language(), "undo.failed", {{"errors", joined}});
    }
    return effects;
}

}  // namespace qf
