// The user's queue edits on the rings page (a dropped node, Ctrl+Delete, the chart's menu,
// the panel's Clear and review buttons, undo). An addition needs the protection rules, which
// read the disk; they are asked on a worker, and the edits made meanwhile wait behind it in
// the order they were made, so none is lost or applied out of turn. Everything here runs on
// the UI thread and never waits.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cleanup/cleanup_state.h"
#include "core/scan_record.h"
#include "platform/clock.h"
#include "platform/repaint.h"

namespace qf {

// Asks for `node` of the shown scan to be queued. `known` is a protection verdict already
// worked out (the chart's menu asks on opening); without one the node waits for a check.
// Refusals that need no disk (no path, the root, removed, a move running) come at once.
CleanupEffects request_queue_add(CleanupState& state, std::vector<ScanRecord>& scans,
                                 std::optional<std::size_t> current_scan, std::uint32_t node,
                                 std::optional<std::optional<std::string>> known, const RepaintHandle& repaint);

// Clear the shown scan's queue, undo the last step, or open the confirmation: at once when no
// addition waits, else behind the waiting ones.
CleanupEffects request_queue_edit(CleanupState& state, std::vector<ScanRecord>& scans,
                                  std::optional<std::size_t> current_scan, QueueEditKind kind,
                                  const RepaintHandle& repaint);

// The same for the queue of the scan at `scan_index`, whichever scan is shown (the home
// screen's cleanup card): Clear, or Review, which opens only once that scan is shown.
CleanupEffects request_scan_queue_edit(CleanupState& state, std::vector<ScanRecord>& scans, std::size_t scan_index,
                                       std::optional<std::size_t> current_scan, QueueEditKind kind,
                                       const RepaintHandle& repaint);

// How long additions wait for their check: a disk that does not answer by then (a dead
// network or FUSE mount) gets its additions refused with that reason, and the edits behind
// them go on.
inline constexpr std::chrono::milliseconds QUEUE_CHECK_LIMIT{3000};

// Once per frame: takes the check's answer when it is there and applies the edits that are
// ready, in order. An addition is applied only to the tree it was asked for (same scan id and
// generation); verdicts for a tree replaced meanwhile are dropped. A check that has not
// answered `limit` after its start is given up: its additions are refused with the notice
// "cleanup.check_unanswered" and its late answer is dropped. Additions still waiting are
// handed to one check, which reads the protection context once for all of them.
CleanupEffects pump_queue_edits(CleanupState& state, std::vector<ScanRecord>& scans,
                                std::optional<std::size_t> current_scan, const RepaintHandle& repaint,
                                MonoTime now = mono_now(),
                                std::chrono::milliseconds limit = QUEUE_CHECK_LIMIT);

// True while an addition to the scan with `scan_id` waits for its check.
bool queue_check_waiting(const CleanupState& state, std::uint64_t scan_id);

}  // namespace qf
