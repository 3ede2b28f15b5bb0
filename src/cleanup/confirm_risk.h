// The confirmation dialog's Trash risk check, asked off the UI thread: started once when the
// dialog opens for a queue, polled every frame without waiting. Each answer brings the item's
// verdict and what the item is on disk (its identity), which the move later insists on. An
// item the file systems leave unanswered past the limit is risky: no usable Trash was
// confirmed for it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "cleanup/cleanup_state.h"
#include "cleanup/trash_risk.h"
#include "core/scan_record.h"

namespace qf {

struct RiskCheck {
    Receiver<RiskCheckAnswer> answers;
    std::vector<std::uint32_t> nodes;    // the asked items, in queue order
    std::vector<std::uint8_t> answered;  // per asked item: 0 waiting, 1 answered, 2 row removed
    std::chrono::steady_clock::time_point started;
};

// Starts the check of a list of paths and returns at once (start_trash_risk_check, or a
// stand-in in tests).
using RiskCheckStarter = std::function<Receiver<RiskCheckAnswer>(std::vector<ScannedItem>)>;

// Starts the check of the queue's items that have a path.
std::shared_ptr<RiskCheck> start_risk_check(std::span<const std::uint32_t> queue, const ScanRecord& scan,
                                            const RiskCheckStarter& starter, std::chrono::steady_clock::time_point now);

// Takes the answers that arrived: risky items into `state.risky` (kept in queue order), the
// identities into `state.confirmed`, the cautions found on the reached item into
// `state.marks`. Once every item is answered, the channel closed, or
// `now` is `limit` past the start, the check ends; items still unanswered then become risky
// with the "risk.unanswered" reason. True while the check still runs.
bool poll_risk_check(ConfirmState& state, std::chrono::steady_clock::time_point now,
                     std::chrono::milliseconds limit = RISK_CHECK_LIMIT);

// The queue lost some rows while the dialog was open: their risks, identities and pending
// answers go, and no new check starts for the rows that stay.
void drop_removed_rows(ConfirmState& state, std::span<const std::uint32_t> queue);

// Puts the cautions the check found (`state.marks`) on the dialog's rows; cheap when nothing
// new arrived and the rows were not rebuilt.
void apply_risk_marks(ConfirmState& state);

}  // namespace qf
