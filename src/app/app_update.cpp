#include "app/app_update.h"

#include <SDL2/SDL_scancode.h>
#include <imgui.h>

#include "app/app.h"
#include "app/cleanup_actions.h"
#include "app/shell_panels.h"
#include "app/show_finished_scans.h"
#include "app/worker_results.h"
#include "home/folder_rescan.h"
#include "home/pending_scans.h"
#include "settings/format.h"
#include "settings/system_language.h"
#include "settings/text_lookup.h"
#include "ui/widget_info.h"

namespace qf {
namespace {

const ThemeColors& theme_for(Theme theme) {
    static const ThemeColors dark = dark_theme();
    static const ThemeColors light = light_theme();
    // No desktop-wide dark/light setting is readable on every Linux desktop: System is dark.
    return theme == Theme::Light ? light : dark;
}

}  // namespace

float zoom_factor(UiScale scale, float pixels_per_point) {
    switch (scale) {
    case UiScale::Auto: return pixels_per_point < 1.2f ? 1.15f : 1.0f;
    case UiScale::Small: return 0.9f;
    case UiScale::Normal: return 1.0f;
    case UiScale::Large: return 1.15f;
    case UiScale::Larger: return 1.3f;
    }
    return 1.0f;
}

bool app_prepare_frame(App& app) {
    BINARY_UNITS.store(app.settings.units != Units::Decimal, std::memory_order_relaxed);
    CURRENT_LANGUAGE.store(app.settings.language == Language::System ? Language(SYSTEM_LANGUAGE)
                                                                     : app.settings.language,
                           std::memory_order_relaxed);

    const float ppp = app.ui.display_scale > 0 ? app.ui.display_scale : 1.0f;
    const float zoom = zoom_factor(app.settings.ui_scale, ppp);
    const bool zoom_changed = !app.applied_zoom || app.applied_zoom->pixels_per_point != ppp || app.applied_zoom->zoom != zoom;
    const bool theme_changed = app.applied_theme != app.settings.theme;
    if (zoom_changed) {
        app.applied_zoom = AppliedZoom{ppp, zoom};
        app.ui.pixels_per_point = ppp * zoom;
    }
    if (theme_changed || zoom_changed) {
        app.applied_theme = app.settings.theme;
        app.ui.theme = theme_for(app.settings.theme);
        make_style(ImGui::GetStyle(), app.ui.theme, app.ui.pixels_per_point);
    }
    const bool scripts_changed = app.script_bits.seen != app.script_bits.applied;
    const bool glyphs_changed = app.ui.name_glyphs.size() != app.ui.baked_name_glyphs;
    if (!zoom_changed && !scripts_changed && !glyphs_changed) return false;
    app.script_bits.applied = app.script_bits.seen;
    app.ui.baked_name_glyphs = app.ui.name_glyphs.size();
    const std::vector<char32_t> extra(app.ui.name_glyphs.begin(), app.ui.name_glyphs.end());
    ImGuiIO& io = ImGui::GetIO();
    build_fonts(*io.Fonts, app.ui.fonts, app.ui.pixels_per_point, app.script_bits.applied, extra);
    io.FontDefault = app.ui.fonts.body;
    return true;
}

FrameOutcome app_update(App& app, double now) {
    app.ui.repaint_in.reset();
    clear_widget_info();
    FrameOutcome outcome;
    ImGuiIO& io = ImGui::GetIO();

    // Global shortcuts, on every screen.
    if (take_ctrl_key(app.ui.keys, io, SDL_SCANCODE_COMMA)) app.settings_open = !app.settings_open;
    if (take_ctrl_key(app.ui.keys, io, SDL_SCANCODE_Q)) outcome.close = true;

    // Worker results, in their fixed order (the other channels come with their jobs).
    receive_rescan_result(app);
    receive_disk_list(app, now);
    show_finished_scans(app, receive_scan_results(app), now);
    poll_cleanup_jobs(app);

    draw_shell_panels(app, now);
    outcome.repaint_in = app.ui.repaint_in;
    return outcome;
}

}  // namespace qf
