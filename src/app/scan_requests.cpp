/*
 * Passes scan requests from the shell down to the home layer and brings its answers back into the
 * App record. Each request calls the home layer's function of the same name on `app.home`, and the
 * HomeEffects it returns go through apply_home_effects. In the other direction,
 * receive_rescan_result swaps a rebuilt tree into its record, and merge_scan_result adds a record
 * for a new tree.
 */
#include "app/scan_requests.h"

#include <utility>

#include "app/app.h"
#include "app/notice.h"
#include "app/tree_replacement.h"
#include "cleanup/replaced_scan.h"
#include "core/name_scripts.h"
#include "home/folder_rescan.h"
#include "home/pending_scans.h"
#include "home/scan_jobs.h"

namespace qf {

void apply_home_effects(App& app, HomeEffects effects) {
    // Cleared before a new notice is shown, so effects that carry both end with the new one on
    // screen.
    if (effects.clear_notice) app.toast.reset();
    if (effects.notice) show_toast(app, std::move(*effects.notice));
    if (effects.leave_rings) app.view.showing_rings = false;
    if (effects.repaint_in) request_repaint(app.ui, *effects.repaint_in);
}

void start_scan(App& app, std::vector<ScanTarget> targets, std::string label, std::vector<EarlyScan> early) {
    // The first argument is `app.home`, not `app`, so this picks the home layer's overload and
    // does not call itself.
    apply_home_effects(app, start_scan(app.home, app.repaint, std::move(targets), std::move(label), std::move(early)));
}

void queue_scan(App& app, ScanTarget target, std::string label, double now) {
    apply_home_effects(app, queue_scan(app.home, app.repaint, std::move(target), std::move(label), now));
}

void request_rescan(App& app, std::uint32_t node, double now) {
    // A whole rescan brings a new record: what the user looks at is found again in it.
    const auto shown = app.view.current_scan;
    // Node 0 is the whole scan. The index is checked because `current_scan` may lie past the end
    // of the records.
    if (node == 0 && shown && *shown < app.home.scans.size())
        app.rescan_view = view_by_path(app.view, app.home.scans[*shown]);
    apply_home_effects(app, request_rescan(app.home, app.repaint, app.view.current_scan, node, now));
}

void receive_disk_list(App& app, double now) { apply_home_effects(app, receive_disk_list(app.home, app.repaint, now)); }

void receive_rescan_result(App& app) {
    if (auto finished = take_finished_rescan(app.home)) {
        // Without an index the result is dropped, notice included.
        if (const auto index = rescan_target_index(app.home, *finished)) {
            // Only the scan's own reference may keep the old tree, so it is freed off this thread.
            finished->job.tree.reset();
            if (finished->outcome) {
                replace_scan_tree(app, *index, std::move(finished->outcome->tree), finished->job.flags_at_start);
            }
            if (auto notice = rescan_notice(*finished))
                show_toast(app, std::move(notice->text), notice->failed ? NoticeLook::Warning : NoticeLook::Plain);
        }
    }
    // Runs on each call, whether or not a result arrived.
    rescan_folder(app.home, app.repaint);
}

MergedScan merge_scan_result(App& app, ScanTarget target, ScanTree tree) {
    // Must come before add_scan_record, which is handed the tree by move.
    note_name_scripts(tree.names, app.script_bits.seen, app.ui.name_glyphs);
    const MergedScan merged = add_scan_record(app.home, std::move(target), std::move(tree));
    schedule_memory_release(app.memory_release);
    // The old id comes from the merge; the new one is read from the record now at `merged.index`.
    if (merged.replaced_id) follow_replaced_scan(app.cleanup, *merged.replaced_id, app.home.scans[merged.index].scan_id);
    return merged;
}

}  // namespace qf
