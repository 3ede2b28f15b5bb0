/*
 * Applies one frame's home-screen requests to the application, testing each field in turn, so one
 * frame can carry several. Scans are named by their index in home.scans, which makes the order
 * matter: forgetting a scan erases its entry and shifts the later ones down, so it comes last, and
 * a scan is opened only when none is forgotten.
 */
#include "app/home_actions.h"

#include <utility>

#include "app/app.h"
#include "app/forget_scan.h"
#include "app/scan_requests.h"
#include "app/cleanup_actions.h"
#include "cleanup/queue_requests.h"
#include "platform/folder_picker.h"
#include "settings/text_lookup.h"

namespace qf {
namespace {

std::string joined(const std::vector<std::string>& labels) {
    std::string out;
    for (const std::string& label : labels) {
        if (!out.empty()) out += ", ";
        out += label;
    }
    return out;
}

}  // namespace

HomeContext home_context(App& app) {
    return HomeContext{app.home, app.ui, app.settings, app.recent_folders, app.cleanup, app.repaint};
}

void carry_out_home_requests(App& app, HomeRequests requests, double now) {
    HomeState& home = app.home;
    if (requests.cancel_background) cancel_background_scan(home, *requests.cancel_background, mono_now());
    if (requests.remove_folder) remove_recent_folder(home, app.recent_folders, *requests.remove_folder);
    if (requests.scan_ticked) {
        // Taken after the removal above, so the ticks are collected from the folders that remain.
        TickedTargets ticked = take_ticked_targets(home, app.recent_folders);
        start_scan(app, std::move(ticked.targets), joined(ticked.labels));
    }
    if (requests.add_folders)
        start_folder_picker(home, app.repaint, tr_current("home.add_folders_title"), x11_parent_window(app.ui.drops.window));
    if (requests.scan_again) {
        // A target with an expected size goes through queue_scan; one without is handed to
        // start_scan as a list of one.
        if (requests.scan_again->expected_bytes) {
            queue_scan(app, std::move(*requests.scan_again), std::move(requests.scan_again_label), now);
        } else {
            std::vector<ScanTarget> targets;
            targets.push_back(std::move(*requests.scan_again));
            start_scan(app, std::move(targets), std::move(requests.scan_again_label));
        }
    }
    // Like the panel's own buttons, these wait behind additions whose check has not answered,
    // so an item dropped just before is cleared or reviewed with the rest.
    if (requests.clear_queue)
        apply_cleanup_effects(app, request_scan_queue_edit(app.cleanup, home.scans, *requests.clear_queue,
                                                           app.view.current_scan, QueueEditKind::Clear, app.repaint));
    // An index past the end is ignored, and a forget or open request below is then still carried
    // out.
    if (requests.review_queue && *requests.review_queue < home.scans.size()) {
        // The scan's rings at its root, with the confirmation of its queue over them.
        select_scan(app.view, home.scans, app.settings, app.filter, *requests.review_queue, 0, now);
        // Follows select_scan, so the view's current scan is passed as that call left it.
        apply_cleanup_effects(app, request_scan_queue_edit(app.cleanup, home.scans, *requests.review_queue,
                                                           app.view.current_scan, QueueEditKind::Review, app.repaint));
        // Forgetting this scan now would close its confirmation again, and opening another would
        // replace the view beneath it.
        return;
    }
    if (requests.forget) {
        forget_scan(app, *requests.forget);
    } else if (requests.open) {
        select_scan(app.view, home.scans, app.settings, app.filter, requests.open->first, requests.open->second, now);
    }
}

}  // namespace qf
