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

void handle_dropped_folders(App& app) {
    if (app.ui.drops.hovering) paint_drop_overlay(tr_current("drop.overlay"), app.ui.theme, app.ui.pixels_per_point);

    const std::vector<std::string> paths = take_dropped_paths(app.ui.drops);
    if (paths.empty()) return;
    DroppedItems items = classify_dropped_items(paths);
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
}

}  // namespace qf
