#include "app/duplicate_results.h"

#include <utility>

#include "app/app.h"
#include "app/tree_replacement.h"

namespace qf {

// While a search runs nothing wakes the window, so it looks again this often.
constexpr double DUPES_POLL_SECONDS = 0.120;

void receive_duplicate_search(App& app) {
    DupePollResult result = poll_duplicate_search(app.dupes, app.home.scans);
    if (result.repaint_soon) request_repaint(app.ui, DUPES_POLL_SECONDS);
    if (result.install)
        replace_scan_tree(app, result.install->scan_index, std::move(result.install->tree),
                          result.install->flags_snapshot);
}

}  // namespace qf
