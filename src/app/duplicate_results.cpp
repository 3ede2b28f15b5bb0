/*
 * Passes the outcome of a duplicate search on to the rest of the application: a rebuilt tree
 * replaces the searched scan's own, then checked copies enter the cleanup queue. For cleanup,
 * duplicate_guard_of wraps the same finder state in a callback.
 */
#include "app/duplicate_results.h"

#include <utility>

#include "app/app.h"
#include "app/notice.h"
#include "app/tree_replacement.h"
#include "dupes/duplicate_guard.h"
#include "dupes/queue_extras.h"

namespace qf {

// While a search runs nothing wakes the window, so it looks again this often.
constexpr double DUPES_POLL_SECONDS = 0.120;

void receive_duplicate_search(App& app) {
    DupePollResult result = poll_duplicate_search(app.dupes, app.home.scans);
    if (result.repaint_soon) request_repaint(app.ui, DUPES_POLL_SECONDS);
    // Installed before the batch below is received, which works on the same scans.
    if (result.install)
        replace_scan_tree(app, result.install->scan_index, std::move(result.install->tree),
                          result.install->flags_snapshot);
    if (!app.dupes.dupes_state) return;
    QueueBatchEffects batch = receive_queue_batch(*app.dupes.dupes_state, app.cleanup, app.home.scans,
                                                  app.view.current_scan);
    if (batch.repaint_soon) request_repaint(app.ui, DUPES_POLL_SECONDS);
    if (batch.notice) show_toast(app, std::move(*batch.notice));
}

DuplicateGuard duplicate_guard_of(App& app) {
    // The finder's state is looked up at each call, not here; app is held by reference and must
    // outlive the guard.
    return [&app](const ScanRecord& scan) {
        return duplicate_guard(app.dupes.dupes_state ? &*app.dupes.dupes_state : nullptr, scan);
    };
}

}  // namespace qf
