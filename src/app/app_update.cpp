#include "app/app_update.h"

#include <SDL2/SDL_scancode.h>
#include <imgui.h>

#include "app/app.h"
#include "app/app_save.h"
#include "app/cleanup_actions.h"
#include "app/dropped_folders.h"
#include "app/duplicate_results.h"
#include "app/font_rebuild.h"
#include "app/modal_layers.h"
#include "app/notice.h"
#include "app/scan_requests.h"
#include "app/shell_panels.h"
#include "app/show_finished_scans.h"
#include "app/theme_choice.h"
#include "app/worker_results.h"
#include "core/filter.h"
#include "home/home_requests.h"
#include "settings/format.h"
#include "settings/system_language.h"
#include "settings/text_lookup.h"
#include "ui/focus_path.h"
#include "ui/icon_textures.h"
#include "ui/interface_zoom.h"
#include "ui/widget_info.h"
#include "update/install_place.h"
#include "update/update_check_job.h"
#include "update/update_install_job.h"

namespace qf {
namespace {

// What a finished update install asks of the window: save now, close, or show its failure.
InstallShell install_shell(App& app, FrameOutcome& outcome) {
    return {[&app] { app_save(app); }, [&outcome] { outcome.close = true; },
            [&app](const std::string& text) { show_toast(app, text); }};
}

bool input_acted(const ImGuiIO& io) {
    for (int b = 0; b < IM_ARRAYSIZE(io.MouseDown); ++b)
        if (io.MouseClicked[b] || io.MouseReleased[b]) return true;
    for (int k = 0; k < IM_ARRAYSIZE(io.KeysDown); ++k)
        if (io.KeysDownDuration[k] == 0.0f) return true;
    return io.MouseWheel != 0 || io.MouseWheelH != 0;
}

}  // namespace

bool app_prepare_frame(App& app) {
    BINARY_UNITS.store(app.settings.units != Units::Decimal, std::memory_order_relaxed);
    CURRENT_LANGUAGE.store(app.settings.language == Language::System ? Language(SYSTEM_LANGUAGE)
                                                                     : app.settings.language,
                           std::memory_order_relaxed);

    const float native_ppp = app.ui.display_scale > 0 ? app.ui.display_scale : 1.0f;
    // Dear ImGui 1.86 has no style option for high-density screens: the flag has no use here.
    (void)update_zoom(app.applied_zoom, app.settings.ui_scale, native_ppp);
    const float wanted_ppp = app.applied_zoom.ppp * app.applied_zoom.zoom;
    // "System" waits for the desktop's answer on a worker; until then the look stays.
    poll_system_theme(app.system_theme);
    const Theme theme = app.settings.theme;
    if (theme != Theme::System) app.system_theme.light.reset();
    else if (app.applied_theme != theme && !app.system_theme.light) ask_system_theme(app.system_theme, app.repaint);
    const bool theme_ready = theme != Theme::System || app.system_theme.light.has_value();
    const bool theme_changed = theme_ready && app.applied_theme != theme;
    if (theme_changed) {
        app.applied_theme = theme;
        app.ui.theme = theme_colors(theme, app.system_theme.light.value_or(false));
    }
    // A new scale takes effect with the fonts baked for it: until they are ready the interface
    // stays as it is, sizes and text alike.
    const float shown_ppp = app.ui.pixels_per_point;
    const bool first = app.ui.fonts.body == nullptr;
    bool new_fonts = true;
    if (first) {
        rebuild_fonts_now(app, wanted_ppp);
    } else {
        new_fonts = take_rebuilt_fonts(app, wanted_ppp);
        start_font_rebuild(app, wanted_ppp);
    }
    if (first || theme_changed || app.ui.pixels_per_point != shown_ppp)
        make_style(ImGui::GetStyle(), app.ui.theme, app.ui.pixels_per_point);
    return new_fonts;
}

FrameOutcome app_update(App& app, double now) {
    app.ui.repaint_in.reset();
    // Icons the last frame missed: drawn now that that frame is on screen.
    start_icon_drawing(app.ui.icons);
    clear_widget_info();
    begin_focus_frame(app.ui.pixels_per_point, app.ui.theme.focus_ring);
    // The home screen, the rings page and the duplicate page each start with the focus at rest.
    focus_screen(!app.view.showing_rings ? 0 : app.dupes.dupes_page_open ? 2 : 1);
    FrameOutcome outcome;
    ImGuiIO& io = ImGui::GetIO();
    keep_resting_pointer_away(app.ui.pointer_rest);

    // Global shortcuts, on every screen.
    if (take_ctrl_key(app.ui.keys, io, SDL_SCANCODE_COMMA)) app.settings_open = !app.settings_open;
    if (take_ctrl_key(app.ui.keys, io, SDL_SCANCODE_Q)) outcome.close = true;

    // Worker results, in their fixed order (the other channels come with their jobs).
    poll_update_install(app.update, install_shell(app, outcome));
    poll_update_check(app.update, wall_now_secs());
    poll_install_place(app.update, app.repaint);
    receive_rescan_result(app);
    receive_duplicate_search(app);
    receive_disk_list(app, now);
    apply_home_effects(app, receive_picked_folders(app.home, app.recent_folders));
    receive_recent_check(app.home, app.recent_folders);
    show_finished_scans(app, receive_scan_results(app), now);
    poll_cleanup_jobs(app);

    draw_shell_panels(app, now);
    draw_modal_layers(app, now);
    handle_dropped_folders(app, mono_now());
    end_focus_frame();
    // What a press, release or key did this frame (a zoom, a theme, a closed menu) shows in
    // the next one: ask for it, or a click delivered in one event batch leaves the old picture.
    if (input_acted(io)) request_repaint(app.ui, 0);
    outcome.repaint_in = app.ui.repaint_in;
    outcome.pixels_per_point = app.ui.pixels_per_point;
    count_frame_for_release(app.memory_release);
    return outcome;
}

}  // namespace qf
