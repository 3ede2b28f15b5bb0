/*
 * Shows the cleanup confirmation and applies its answer in two steps. draw_confirm_layer refreshes
 * the held state's rows, draws the dialog and returns its answer; finish_confirm_layer later hands
 * that answer to the cleanup engine. An empty frame means that no dialog was drawn, and the second
 * step then does nothing.
 */
#include "app/confirm_layer.h"

#include "app/app.h"
#include "app/cleanup_actions.h"
#include "ui/ctrl_key_text.h"
#include "app/duplicate_results.h"
#include "app/modal_layers.h"
#include "cleanup/cleanup_job.h"
#include "cleanup/confirm_rows.h"
#include "cleanup/protection.h"
#include "ui/modal_stack.h"

namespace qf {

std::optional<ConfirmFrame> draw_confirm_layer(App& app) {
    const auto shown = app.view.current_scan;
    ConfirmState* state = hold_confirm_state(app.cleanup, app.home.scans, shown, default_trash_setup(), app.repaint);
    if (!state) return std::nullopt;
    // A non-null state has to mean that shown names an existing scan, since the index is used here
    // directly.
    const ScanRecord& scan = app.home.scans[*shown];
    refresh_confirm_rows(state->rows, scan.cleanup_queue, scan, total_sizes(app.view));
    // The answers of the risk check arrive on their own; look again soon while it runs.
    if (state->check) request_repaint(app.ui, 0.1);
    CleanupLook look{app.ui.pixels_per_point, &app.ui.fonts, app.ui.theme, trash_display_name(), ctrl_key_text()};
    begin_modal_layer(app.modals, static_cast<std::uint32_t>(ModalLayer::CleanupConfirm), app.ui.pixels_per_point,
                      CONFIRM_FRAME);
    const ConfirmFrame frame = show_cleanup_confirm(*state, look);
    end_modal_layer();
    return frame;
}

void finish_confirm_layer(App& app, const std::optional<ConfirmFrame>& frame, bool closed) {
    if (!frame) return;
    const CleanupStart start{default_trash_setup(), app.repaint, duplicate_guard_of(app)};
    apply_cleanup_effects(app, apply_confirm_answer(app.cleanup, app.home.scans, app.view.current_scan, frame->answer,
                                                    closed || frame->close, start));
    // The dialog was drawn before its answer was applied, so the outcome can only show in another
    // frame.
    request_repaint(app.ui, 0);
}

}  // namespace qf
