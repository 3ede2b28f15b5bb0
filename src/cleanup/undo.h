// Taking back the last cleanup action: a queue edit at once, a move by putting its items
// back from the Trash on the "put-back" worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "cleanup/cleanup_state.h"
#include "core/scan_record.h"
#include "platform/repaint.h"
#include "platform/trash.h"

namespace qf {

// Pops and reverts the last entry. "trash.wait" while a put-back runs, and while a move runs
// unless the last entry holds what that move has moved so far (those are put back, the move
// goes on); "undo.nothing" for an empty stack. A move's items are put back on a worker;
// poll_put_back_job applies it.
CleanupEffects undo_last(CleanupState& state, std::vector<ScanRecord>& scans, const RepaintHandle& repaint);

// Once per frame: receives a finished put-back without waiting and applies it: items that
// did not come back return to the stack as one entry, the paths that came back are to be
// refreshed in their scan, and one notice.
CleanupEffects poll_put_back_job(CleanupState& state, std::vector<ScanRecord>& scans,
                                 std::optional<std::size_t> current_scan);

// The put-back itself: each item's own Trash entry, in order. `root` is the scan's root when
// the scan is open (to tell a disconnected disk). Stops after the current item once `stop` is set.
PutBackOutcome put_back_items(const std::vector<MovedItem>& items, const std::optional<std::filesystem::path>& root,
                              const std::atomic<bool>* stop);

}  // namespace qf
