// Handing a search's extra copies to the cleanup queue and the click that makes a copy the
// kept one. The protection rules read the disk (resolved paths, the mount table), so the
// extra copies of a click are checked as one batch on a worker and queued when the answer
// arrives; the UI thread never waits for it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cleanup/cleanup_state.h"
#include "core/scan_record.h"
#include "dupes/dupes_state.h"
#include "platform/repaint.h"

namespace qf {

// The nodes to queue for the extra copies of `groups`, in order: for every Available copy
// other than the group's kept choice, its node, then the nodes of its other names found in
// the tree. The states must have been refreshed for `current`.
std::vector<QueueBatchItem> extra_copies_batch(const DupesState& state, const ScanRecord& current,
                                               std::span<const std::size_t> groups);

// The translated protection reason of every path, or none; the mount table and the home
// folder are read once for the whole batch. Runs on any thread.
QueueVerdicts check_queue_batch(std::span<const QueueBatchItem> items);

// Starts the protection check of the extra copies of `groups` (a group's button, or every
// live group for "Queue all"). Returns a notice when the click is refused at once ("trash.wait"
// while a move runs); nothing happens while an earlier batch is still being checked.
std::optional<std::string> start_queue_extras(DupesState& state, const CleanupState& cleanup,
                                              const ScanRecord& current, std::span<const std::size_t> groups,
                                              const RepaintHandle& repaint);

struct QueueBatchEffects {
    std::optional<std::string> notice;
    bool repaint_soon = false;  // the answer has not arrived yet
};

// Once per frame: queues a checked batch when its answer is there. Each copy counts once
// however many of its names were queued; "dupes.queued_toast" names the count, the queue's
// own notice stands when nothing was queued.
QueueBatchEffects receive_queue_batch(DupesState& state, CleanupState& cleanup, std::vector<ScanRecord>& scans,
                                      std::optional<std::size_t> current_scan);

// Queues `items` with their verdicts into the shown scan (the second half of the above).
QueueBatchEffects queue_checked_batch(CleanupState& cleanup, std::vector<ScanRecord>& scans,
                                      std::optional<std::size_t> current_scan, const PendingQueueBatch& batch,
                                      const QueueVerdicts& verdicts);

// A click on copy `c` of group `g`: a queued copy becomes the kept one and leaves the queue;
// one covered only by a queued folder is refused ("dupes.folder_queued"); while a move runs
// nothing changes ("trash.wait"); any other copy becomes the kept one. Returns the notice.
std::optional<std::string> keep_click(DupesState& state, CleanupState& cleanup, std::vector<ScanRecord>& scans,
                                      std::optional<std::size_t> current_scan, std::size_t g, std::size_t c);

}  // namespace qf
