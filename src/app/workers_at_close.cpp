/*
 * Finishes the cleanup first, then cancels the scans as of the present monotonic time, and drops
 * the duplicate search last.
 */
#include "app/workers_at_close.h"

#include "app/app.h"
#include "app/cleanup_actions.h"
#include "dupes/dupes_state.h"
#include "home/scan_jobs.h"
#include "platform/clock.h"

namespace qf {

void stop_workers_at_close(App& app) {
    finish_cleanup_at_close(app);
    cancel_every_scan(app.home, mono_now());
    drop_duplicate_search(app.dupes);
}

}  // namespace qf
