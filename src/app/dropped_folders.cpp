#include "app/dropped_folders.h"

#include "app/app.h"
#include "app/dropped_items.h"
#include "app/notice.h"
#include "app/scan_requests.h"
#include "core/display_path.h"
#include "home/recent_folders.h"
#include "home/scan_jobs.h"
#include "settings/text_lookup.h"
#include "ui/drop_overlay.h"

namespace qf {

namespace {

// A frame as often as a turning arc needs to look smooth.
constexpr double BUSY_FRAME_SECONDS = 1.0 / 30;

void scan_dropped_items(App& app, DroppedItems items) {
    if (!items.folders.empty()) {
        // The last dropped first, so the first dropped ends at the front.
        for (auto it = items.folders.rbegin(); it != items.folders.rend(); ++it) remember_recent_folder(app.recent_folders, *it);
        std::string label;
        for (const auto& folder : items.folders) {
            if (!label.empty()) label += ", ";
            label += display_path(folder);
        }
        start_scan(app, collect_scan_targets(std::move(items.folders)), std::move(label));
    }
    // After start_scan, which clears the notice when it starts jobs.
    if (items.not_folders > 0) show_toast(app, tr_current("drop.not_files"));
    if (!items.unanswered.empty()) {
        std::string paths;
        for (const auto& path : items.unanswered) {
            if (!paths.empty()) paths += ", ";
            paths += display_path(path);
        }
        show_toast(app, tr_args_current("drop.unanswered", {"path", paths}));
    }
}

}  // namespace

void handle_dropped_folders(App& app, MonoTime now) {
    std::vector<std::string> paths = take_dropped_paths(app.ui.drops);
    if (!paths.empty()) app.drop_checks.push_back(start_drop_check(std::move(paths), now, app.repaint));
    // Drops are taken in the order they came: a later one waits for an earlier one.
    while (!app.drop_checks.empty()) {
        auto items = poll_drop_check(app.drop_checks.front(), now);
        if (!items) break;
        app.drop_checks.erase(app.drop_checks.begin());
        scan_dropped_items(app, std::move(*items));
    }
    if (app.ui.drops.hovering) {
        paint_drop_overlay(tr_current("drop.overlay"), app.ui.theme, app.ui.pixels_per_point);
    } else if (!app.drop_checks.empty()) {
        paint_drop_overlay(tr_current("drop.checking"), app.ui.theme, app.ui.pixels_per_point,
                           std::chrono::duration<double>(now.time_since_epoch()).count());
        request_repaint(app.ui, BUSY_FRAME_SECONDS);
    }
}

}  // namespace qf
