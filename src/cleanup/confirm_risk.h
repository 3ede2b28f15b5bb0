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
#include <optional>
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
    std::size_t waiting = 0;             // asked items still 0 in `answered`
    std::vector<std::uint32_t> risky_asked;  // per entry of the state's `risky`: its place in `nodes`
    std::chrono::steady_clock::time_point started;
};

// Starts the check of a list of paths and returns at once (start_trash_risk_check, or a
// stand-in in tests).
using RiskCheckStarter = std::function<Receiver<RiskCheckAnswer>(std::vector<ScannedItem>)>;

// Starts the check of the listed items that have a path (the listing's `asked` and `paths`,
// which it takes).
std::shared_ptr<RiskCheck> start_risk_check(ConfirmListing& listing, const RiskCheckStarter& starter,
                                            std::chrono::steady_clock::time_point now);

// Takes the answers that arrived: risky items into `state.risky` (kept in queue order, put
// in place in one pass over the asked items), the identities into `state.confirmed`, the
// cautions found on the reached item into `state.marks`. Once every item is answered, the
// channel closed, or
// `now` is `limit` past the start, the check ends; items still unanswered then become risky
// with the "risk.unanswered" reason. True while the check still runs.
bool poll_risk_check(ConfirmState& state, std::chrono::steady_clock::time_point now,
                     std::chrono::milliseconds limit = RISK_CHECK_LIMIT);

// The risk of the queued `node`, or nothing; a lookup by node made again only when `risky`
// changed, so a frame's rows find theirs without a walk over the list.
const RiskyItem* risk_of(ConfirmState& state, std::uint32_t node);

// The nodes of `before` that `now` lacks, sorted, when `now` is `before` less some entries in
// the same order; nothing when the queue changed otherwise.
std::optional<std::vector<std::uint32_t>> rows_removed(std::span<const std::uint32_t> before,
                                                       std::span<const std::uint32_t> now);

// The queue lost the rows `gone` (sorted) while the dialog was open and is now `queue`: their
// risks, identities, rows and pending answers go, and no new check starts for the rows that
// stay. One pass over each list.
void drop_removed_rows(ConfirmState& state, std::span<const std::uint32_t> gone, const CleanupQueue& queue);

// Puts the cautions the check found (`state.marks`) on the dialog's rows; cheap when nothing
// new arrived and the rows were not rebuilt.
void apply_risk_marks(ConfirmState& state);

}  // namespace qf
