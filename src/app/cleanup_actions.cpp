#include "app/cleanup_actions.h"

#include <utility>

#include "app/app.h"
#include "app/notice.h"
#include "cleanup/cleanup_job.h"
#include "cleanup/cleanup_panel.h"
#include "cleanup/cleanup_queue.h"
#include "cleanup/protection.h"
#include "cleanup/undo.h"
#include "home/scan_records.h"
#include "settings/node_label.h"
#include "settings/text_lookup.h"

namespace qf {
namespace {

// The words for a refusal the engine leaves silent: the user pressed a key or dropped an
// item and should learn why nothing happened.
std::string refusal_text(const App& app, const QueueRefusal& refusal, std::uint32_t node) {
    if (!refusal.notice.empty()) return refusal.notice;
    const auto shown = app.view.current_scan;
    if (!shown || *shown >= app.home.scans.size()) return {};
    const auto& tree = app.home.scans[*shown].tree;
    if (!tree || node >= tree->nodes.size()) return {};
    const std::string name = node_label(tree->nodes, node);
    switch (refusal.kind) {
    case QueueRefusalKind::NoPath: return tr_args_current("cleanup.not_real", {"name", name});
    case QueueRefusalKind::Root: return tr_args_current("cleanup.root_refused", {"name", name});
    case QueueRefusalKind::Removed:
        return tr_args(current_language(), "cleanup.already_removed",
                       {{"name", name}, {"trash", trash_display_name()}});
    case QueueRefusalKind::AlreadyQueued: return tr_args_current("cleanup.already_queued", {"name", name});
    case QueueRefusalKind::NoScan:
    case QueueRefusalKind::MoveRunning:
    case QueueRefusalKind::Protected: break;
    }
    return {};
}

}  // namespace

void apply_cleanup_effects(App& app, CleanupEffects effects) {
    if (effects.notice) show_toast(app, std::move(*effects.notice));
    if (effects.sizes_dirty) app.view.sizes_dirty = true;
    if (effects.repaint_soon) request_repaint(app.ui, std::chrono::duration<double>(CLEANUP_POLL_INTERVAL).count());
    for (const auto& path : effects.refresh_paths) refresh_path_in_scan(app.home, effects.refresh_scan_id, path);
}

void poll_cleanup_jobs(App& app) {
    auto& scans = app.home.scans;
    const auto shown = app.view.current_scan;
    apply_cleanup_effects(app, poll_cleanup_job(app.cleanup, scans, shown, app.view.total_sizes));
    apply_cleanup_effects(app, poll_put_back_job(app.cleanup, scans, shown));
    // The dialog's state belongs to the scan it was opened for.
    const auto& confirm = app.cleanup.confirm_state;
    if (confirm && (!shown || *shown >= scans.size() || scans[*shown].scan_id != confirm->scan_id))
        forget_confirm_state(app.cleanup);
}

bool queue_node_for_cleanup(App& app, std::uint32_t node) {
    const auto queued = queue_for_cleanup(app.cleanup, app.home.scans, app.view.current_scan, node);
    if (queued) return true;
    std::string text = refusal_text(app, queued.error(), node);
    if (!text.empty()) show_toast(app, std::move(text));
    return false;
}

void carry_out_panel_requests(App& app, const CleanupPanelRequests& requests) {
    auto& scans = app.home.scans;
    const auto shown = app.view.current_scan;
    const ScanRecord* record = shown && *shown < scans.size() ? &scans[*shown] : nullptr;
    if (requests.dropped) {
        // A drop from another scan, or from before the tree changed, stands for nothing.
        if (const auto node = dropped_node(*requests.dropped, record)) queue_node_for_cleanup(app, *node);
    }
    if (requests.clear && shown) clear_cleanup_queue(app.cleanup, scans, *shown);
    if (requests.review && !cleanup_busy(app.cleanup)) app.cleanup.confirm_open = true;
    if (requests.put_back) undo_last_step(app);
    if (requests.dropped || requests.clear || requests.review || requests.put_back || requests.relayout)
        request_repaint(app.ui, 0);
}

void undo_last_step(App& app) { apply_cleanup_effects(app, undo_last(app.cleanup, app.home.scans, app.repaint)); }

void finish_cleanup_at_close(App& app) { finish_cleanup_on_exit(app.cleanup, CLEANUP_EXIT_WAIT); }

}  // namespace qf
