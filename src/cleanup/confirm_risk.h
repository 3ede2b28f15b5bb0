// The confirmation dialog's Trash risk check, asked off the UI thread: started once when the
// dialog opens for a queue, polled every frame without waiting. An item the file systems
// leave unanswered past the limit is risky: no usable Trash was confirmed for it.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include "cleanup/cleanup_state.h"
#include "cleanup/trash_risk.h"
#include "core/scan_record.h"

namespace qf {

// Starts the check of the queue's items that have a path, on a "trash-risk" thread. When the
// thread cannot start, the items are answered at once on the calling thread.
RiskCheck start_risk_check(std::span<const std::uint32_t> queue, const ScanRecord& scan, TrashCheck check);

// Takes the answers that arrived into `state.risky` (kept in queue order). Once every item is
// answered, or `now` is `limit` past the start, the check ends; items still unanswered then
// become risky with the "risk.unanswered" reason. True while the check still runs.
bool poll_risk_check(ConfirmState& state, std::chrono::steady_clock::time_point now,
                     std::chrono::milliseconds limit = RISK_CHECK_LIMIT);

// The queue lost some rows while the dialog was open: their risks and their pending answers go,
// and no new check starts for the rows that stay.
void drop_removed_rows(ConfirmState& state, std::span<const std::uint32_t> queue);

}  // namespace qf
