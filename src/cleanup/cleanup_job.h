// The UI-thread side of moving a scan's queue to the Trash: the confirmation dialog's state
// between frames, starting the "trash" worker with the confirmed queue, and applying its
// outcome to the scan (removed marks, queue, undo entry, one notice).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cleanup/cleanup_state.h"
#include "cleanup/confirm_risk.h"
#include "cleanup/trash_risk.h"
#include "core/scan_record.h"
#include "core/size_view.h"
#include "platform/repaint.h"
#include "platform/trash.h"

namespace qf {

inline constexpr std::chrono::milliseconds CLEANUP_POLL_INTERVAL{250};

// The duplicate finder's answer before a move of the scan's queue starts (its check that at
// least one intact copy of every group stays): a refusal now, which becomes the notice, or a
// look at the disk that the "trash" worker makes before its first move, whose text refuses
// the whole move.
struct DuplicateGuardAnswer {
    std::optional<std::string> refusal;
    std::function<std::optional<std::string>()> before_first_move;
};
using DuplicateGuard = std::function<DuplicateGuardAnswer(const ScanRecord& scan)>;

// What starting a move needs besides the state.
struct CleanupStart {
    TrashSetup setup;
    RepaintHandle repaint;
    DuplicateGuard duplicate_guard;  // empty: no duplicate search to respect
};

// Once per frame: takes in the items the running move has moved since the last frame (each
// is marked removed, leaves the queue and joins the move's undo entry at once, so that a move
// held up by an item that does not answer can still be put back), receives the outcome
// without waiting and applies it; asks for a repaint while the move runs.
CleanupEffects poll_cleanup_job(CleanupState& state, std::vector<ScanRecord>& scans,
                                std::optional<std::size_t> current_scan, SizeView total_sizes);

// Applies one outcome of `job` (already taken out of the state) to the scans: the moved
// items the window has not taken in yet, the failures, and the one notice of the whole move.
CleanupEffects apply_trash_outcome(CleanupState& state, std::vector<ScanRecord>& scans,
                                   std::optional<std::size_t> current_scan,
                                   SizeView total_sizes, CleanupJob& job,
                                   TrashOutcome outcome);

// While the dialog is asked for: the state to show this frame; nullptr when no dialog is
// shown (the request and the state are then dropped as the rules say). A new queue, or
// another scan, gets a new state whose Trash risk check starts on a worker; rows removed from
// the queue only leave the state (their risks go, no check starts again). The check's
// answers that arrived are taken in without waiting; `limit` after its start, unanswered
// items count as risky.
ConfirmState* hold_confirm_state(CleanupState& state, const std::vector<ScanRecord>& scans,
                                 std::optional<std::size_t> current_scan, const RiskCheckStarter& starter,
                                 std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now(),
                                 std::chrono::milliseconds limit = RISK_CHECK_LIMIT);
ConfirmState* hold_confirm_state(CleanupState& state, const std::vector<ScanRecord>& scans,
                                 std::optional<std::size_t> current_scan, const TrashSetup& setup,
                                 const RepaintHandle& repaint);

// True while a move or a put-back runs: no queue edit, no dialog, no new move.
bool cleanup_busy(const CleanupState& state);

// Applies what one frame of the dialog answered; `closed` when the dialog was closed in it.
CleanupEffects apply_confirm_answer(CleanupState& state, std::vector<ScanRecord>& scans,
                                    std::optional<std::size_t> current_scan, const ConfirmAnswer& answer,
                                    bool closed, const CleanupStart& start);

// Starts the move of the shown scan's whole queue; `risky_nodes` are the dialog's risky items,
// `confirmed` what each item was when the user confirmed. An item without a confirmed
// identity, or that is no longer that item, is left where it is.
CleanupEffects start_cleanup_move(CleanupState& state, std::vector<ScanRecord>& scans,
                                  std::optional<std::size_t> current_scan, std::vector<std::uint32_t> risky_nodes,
                                  std::span<const ConfirmedItem> confirmed, const CleanupStart& start);

// The shown scan changed: a dialog state of another scan must not survive.
void forget_confirm_state(CleanupState& state);

// The program closes: a running move stops after its current item and a running put-back
// after its current item; waits at most `limit` for each to finish.
void finish_cleanup_on_exit(CleanupState& state, std::chrono::milliseconds limit);

}  // namespace qf
