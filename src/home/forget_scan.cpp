/*
 * Takes one open scan out of the application: its record leaves the list and is handed over to be
 * freed in the background, view state that refers to it is reset, and its rescans and undo entries
 * are dropped. Open scans are addressed by position, so the shown index is reset or shifted right
 * after the erase. Rescan requests and undo entries are matched by scan id instead, which the
 * erase does not disturb.
 */
#include "home/forget_scan.h"

#include <algorithm>
#include <utility>

#include "app/app.h"
#include "app/notice.h"
#include "cleanup/undo_entry.h"
#include "home/recent_folders.h"
#include "home/scan_records.h"
#include "settings/text_lookup.h"

namespace qf {
namespace {

// The rings page showed the forgotten scan: nothing of its view may survive.
void let_go_of_scan(App& app) {
    ViewState& view = app.view;
    view.current_scan.reset();
    view.showing_rings = false;
    view.focus = 0;
    view.layout_root = 0;
    view.view_history.clear();
    view.filtered_sizes.clear();
    view.total_sizes.clear();
    view.sizes_dirty = true;
    view.color_positions.clear();
    clear(view.layout_cache);
    view.raise_anims.clear();
    view.chart_selection.reset();
    view.chart_hover.reset();
    view.menu_target.reset();
    view.drag_source.reset();
    app.cleanup.confirm_open = false;
}

}  // namespace

void forget_scan(App& app, std::size_t index) {
    HomeState& home = app.home;
    if (index >= home.scans.size()) return;
    // Built before the record is moved out, since it comes from the record's target; the notice at
    // the end needs it.
    const std::string name = root_display_name(app, home.scans[index].target);
    ScanRecord record = std::move(home.scans[index]);
    home.scans.erase(home.scans.begin() + static_cast<std::ptrdiff_t>(index));
    const std::uint64_t scan_id = record.scan_id;
    free_in_background(std::move(record));

    // `index` is the position before the erase: with scan 3 shown, forgetting 1 makes it 2, while
    // forgetting 4 leaves it at 3.
    if (app.view.current_scan == index) {
        let_go_of_scan(app);
    } else if (app.view.current_scan && *app.view.current_scan > index) {
        app.view.current_scan = *app.view.current_scan - 1;
    }
    if (home.rescan_job && home.rescan_job->request.scan_id == scan_id) home.rescan_job.reset();
    std::erase_if(home.rescan_queue, [&](const RescanRequest& r) { return r.scan_id == scan_id; });
    drop_queue_edits_of_scan(app.cleanup.undo_stack, scan_id);
    show_toast(app, tr_args_current("scan.forgot", {"name", name}));
}

}  // namespace qf
