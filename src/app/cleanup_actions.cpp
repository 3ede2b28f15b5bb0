/*
 * Connects the cleanup engine to the window. Polls and user edits call the engine with the scans
 * and the index of the shown one, and the effects it returns go through apply_cleanup_effects,
 * which turns them into toasts, repaints and refreshed paths. The panel's requests are split here
 * into those same edits.
 */
#include "app/cleanup_actions.h"

#include <utility>

#include "app/app.h"
#include "app/notice.h"
#include "cleanup/cleanup_job.h"
#include "cleanup/cleanup_panel.h"
#include "cleanup/queue_requests.h"
#include "cleanup/undo.h"
#include "home/scan_records.h"
#include "platform/clock.h"

namespace qf {

void apply_cleanup_effects(App& app, CleanupEffects effects) {
    if (effects.notice) show_toast(app, std::move(*effects.notice));
    if (effects.sizes_dirty) app.view.sizes_dirty = true;
    if (effects.repaint_soon) request_repaint(app.ui, std::chrono::duration<double>(CLEANUP_POLL_INTERVAL).count());
    // The paths go with the scan id carried in the effects, not with the shown index, which may
    // name another scan by now.
    for (const auto& path : effects.refresh_paths) refresh_path_in_scan(app.home, effects.refresh_scan_id, path);
}

void poll_cleanup_jobs(App& app) {
    auto& scans = app.home.scans;
    const auto shown = app.view.current_scan;
    apply_cleanup_effects(app, poll_cleanup_job(app.cleanup, scans, shown, total_sizes(app.view)));
    apply_cleanup_effects(app, poll_put_back_job(app.cleanup, scans, shown));
    // Queue edits waiting for the protection check of an addition.
    apply_cleanup_effects(app, pump_queue_edits(app.cleanup, scans, shown, app.repaint, mono_now()));
    // The dialog's state belongs to the scan it was opened for.
    const auto& confirm = app.cleanup.confirm_state;
    // confirm is a reference, so this test sees the state as the three steps above left it. The
    // null and range tests must stay ahead of the indexing.
    if (confirm && (!shown || *shown >= scans.size() || scans[*shown].scan_id != confirm->scan_id))
        forget_confirm_state(app.cleanup);
}

// The two optional layers mean different things: an empty outer one says that no verdict is known
// yet, while an outer one holding an empty inner one is itself a known verdict.
void queue_node_for_cleanup(App& app, std::uint32_t node, std::optional<std::optional<std::string>> known) {
    apply_cleanup_effects(app, request_queue_add(app.cleanup, app.home.scans, app.view.current_scan, node,
                                                 std::move(known), app.repaint));
    request_repaint(app.ui, 0);
}

namespace {

void queue_edit(App& app, QueueEditKind kind) {
    apply_cleanup_effects(app, request_queue_edit(app.cleanup, app.home.scans, app.view.current_scan, kind, app.repaint));
}

}  // namespace

// Requests do not exclude one another: those made in the same frame are carried out in the order
// below, a drop before a clear.
void carry_out_panel_requests(App& app, const CleanupPanelRequests& requests) {
    auto& scans = app.home.scans;
    const auto shown = app.view.current_scan;
    const ScanRecord* record = shown && *shown < scans.size() ? &scans[*shown] : nullptr;
    if (requests.dropped) {
        // A drop from another scan, or from before the tree changed, stands for nothing.
        if (const auto node = dropped_node(*requests.dropped, record)) queue_node_for_cleanup(app, *node);
    }
    if (requests.clear && shown) queue_edit(app, QueueEditKind::Clear);
    // A review asked for while a cleanup is busy is dropped, not kept for later.
    if (requests.review && !cleanup_busy(app.cleanup)) queue_edit(app, QueueEditKind::Review);
    if (requests.put_back) undo_last_step(app);
    if (requests.dropped || requests.clear || requests.review || requests.put_back || requests.relayout)
        request_repaint(app.ui, 0);
    // A turning spinner: as many frames as make it look smooth, not the slower polls' pace.
    else if (requests.animating)
        request_repaint(app.ui, 1.0 / 30);
}

void undo_last_step(App& app) { queue_edit(app, QueueEditKind::Undo); }

void finish_cleanup_at_close(App& app) { finish_cleanup_on_exit(app.cleanup, CLEANUP_EXIT_WAIT); }

}  // namespace qf
