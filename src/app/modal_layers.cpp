/*
 * Draws the cleanup confirmation and then the settings window on one shared modal stack, and acts
 * on what the user did in them. The settings window gets the update state as a snapshot and hands
 * back a result, which is carried out once its layer has ended. A close can come from that result
 * or from the stack, so the open flag is cleared only after the stack's frame is finished. The
 * closing steps then set keyboard navigation and mark the sizes for a refresh, both from the state
 * this frame leaves behind.
 */
#include "app/modal_layers.h"

#include <imgui.h>

#include "app/app.h"
#include "app/confirm_layer.h"
#include "core/shell_actions.h"
#include "settings_window/settings_window.h"
#include "ui/icon_textures.h"
#include "ui/modal_stack.h"
#include "update/install_place.h"
#include "update/update_check_job.h"
#include "update/update_install_job.h"

namespace qf {
namespace {

// A job counts as running while its optional holds a value, so no separate flag has to be kept in
// step. Without an available update the download address keeps its default.
UpdateRowState update_row_state(const UpdateState& update) {
    UpdateRowState state;
    state.checking = update.update_check_job.has_value();
    state.installing = update.update_install_job.has_value();
    state.installable = offer_installable_here(update);
    state.status = update.update_status;
    if (update.available_update) state.download_url = update.available_update->download_url;
    state.has_address = !built_in_update_config().manifest_url.empty();
    return state;
}

void carry_out(App& app, const SettingsWindowResult& result) {
    switch (result.action) {
        case SettingsAction::None: break;
        case SettingsAction::CheckNow: spawn_update_check(app.update, app.repaint, true); break;
        case SettingsAction::InstallUpdate:
            // Never where this copy of the program must not be replaced.
            if (offer_installable_here(app.update)) spawn_update_install(app.update, app.repaint);
            break;
        case SettingsAction::OpenDownloadPage:
            if (app.update.available_update) open_url(app.update.available_update->download_url);
            break;
    }
    // Outside the switch, so a link is opened whatever the action is, None included.
    if (result.open_link) open_url(*result.open_link);
}

}  // namespace

void draw_modal_layers(App& app, double now) {
    const float ppp = app.ui.pixels_per_point;
    ModalStack& stack = app.modals;
    begin_modal_frame(stack);
    // The cleanup confirmation lies below the settings window.
    const std::optional<ConfirmFrame> confirm = draw_confirm_layer(app);
    // Taken before the settings window is handed app.settings, for the comparison at the end of
    // this function.
    const bool show_hidden = app.settings.show_hidden;
    bool close_settings = false;
    if (app.settings_open) {
        begin_modal_layer(stack, static_cast<std::uint32_t>(ModalLayer::Settings), ppp);
        // 22 points in whole pixels, rounded to nearest by adding 0.5 before the cast cuts the
        // fraction: at 1.25 pixels per point, 27.5 becomes 28.
        void* logo = icon_texture(app.ui.icons, ToolbarIcon::Logo, static_cast<std::uint32_t>(22 * ppp + 0.5f));
        const SettingsWindowResult result = settings_window(app.settings, update_row_state(app.update), app.ui, logo,
                                                            ImGui::GetIO().DisplaySize.y, now);
        end_modal_layer();
        carry_out(app, result);
        if (result.animating) request_repaint(app.ui, 1.0 / 30);
        close_settings = result.close;
    }
    const auto closing = end_modal_frame(stack);
    // Adds to the window's own close request instead of replacing it, so either one is enough.
    if (closing == static_cast<std::uint32_t>(ModalLayer::Settings)) close_settings = true;
    if (close_settings) app.settings_open = false;
    finish_confirm_layer(app, confirm, closing == static_cast<std::uint32_t>(ModalLayer::CleanupConfirm));
    // Inside the settings window and in an open menu or drop-down list the arrows move between
    // the controls; elsewhere they are the pages' own shortcuts.
    ImGuiIO& io = ImGui::GetIO();
    const bool popup_open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
    // Reads settings_open after it may have been cleared above, so closing the window also ends
    // its hold on the arrows.
    if (app.settings_open || popup_open) io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    else io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
    // The next size refresh counts or drops the hidden-space nodes.
    if (app.settings.show_hidden != show_hidden) app.view.sizes_dirty = true;
}

}  // namespace qf
