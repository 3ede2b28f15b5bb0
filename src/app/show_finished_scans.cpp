#include "app/show_finished_scans.h"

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
}

}  // namespace qf
