#include "app/show_finished_scans.h"

#include <algorithm>

#include "app/app.h"
#include "app/worker_results.h"

namespace qf {

void show_finished_scans(App& app, const ReceivedScans& received, double now) {
    ViewState& view = app.view;
    for (const std::size_t index : received.replaced) {
        if (view.current_scan != index) continue;
        // Everything the view kept (sizes, layout, history, colours) belongs to the old tree.
        view.current_scan.reset();
        if (view.showing_rings) select_scan(view, app.home.scans, app.settings, app.filter, index, 0, now);
    }
    // The side panel empties its hover and the search itself when it meets another scan or a
    // rebuilt tree.
    if (received.show) select_scan(view, app.home.scans, app.settings, app.filter, *received.show, 0, now);
    // The rescan the user asked for, unlike a scan of the same folder that merely finished,
    // keeps the back history, the focus and the selection.
    const bool shown_replaced = view.current_scan && view.showing_rings &&
                                std::find(received.replaced.begin(), received.replaced.end(), *view.current_scan) !=
                                    received.replaced.end();
    if (app.rescan_view && shown_replaced && restore_rescan_view(app, *view.current_scan, *app.rescan_view, now))
        app.rescan_view.reset();
}

}  // namespace qf
