#include "app/forget_scan.h"

#include <utility>

#include "app/app.h"
#include "app/notice.h"
#include "cleanup/undo_entry.h"
#include "home/folder_rescan.h"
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
    drop_tree_node_state(view);
    view.filtered_sizes.clear();
    std::vector<std::uint64_t>().swap(view.unfiltered_sizes);
    app.cleanup.confirm_open = false;
}

}  // namespace

void forget_scan(App& app, std::size_t index) {
    HomeState& home = app.home;
    if (index >= home.scans.size()) return;
    const std::string name = root_display_name(home.disks, home.scans[index].target);
    ScanRecord record = std::move(home.scans[index]);
    home.scans.erase(home.scans.begin() + static_cast<std::ptrdiff_t>(index));
    const std::uint64_t scan_id = record.scan_id;
    // Sizes read from the tree's nodes hold the tree: let go of them first, so that the worker,
    // not this thread, frees it.
    if (app.view.current_scan == index) app.view.filtered_sizes.clear();
    free_in_background(std::move(record));

    if (app.view.current_scan == index) {
        let_go_of_scan(app);
    } else if (app.view.current_scan && *app.view.current_scan > index) {
        app.view.current_scan = *app.view.current_scan - 1;
    }
    forget_rescans_of_scan(home, scan_id);
    drop_queue_edits_of_scan(app.cleanup.undo_stack, scan_id);
    show_toast(app, tr_args_current("scan.forgot", {"name", name}));
}

}  // namespace qf
