#include "app/chart_slot.h"

#include <imgui.h>

#include <algorithm>

#include "app/app.h"
#include "app/cleanup_actions.h"
#include "app/notice.h"
#include "app/scan_requests.h"
#include "app/shell_panels.h"
#include "app/side_panel_slot.h"
#include "core/queue_coverage.h"
#include "chart/rings_page.h"
#include "chart/top_bar.h"
#include "core/shell_actions.h"
#include "update/install_place.h"
#include "ui/focus_path.h"
#include "update/update_banner.h"
#include "update/update_install_job.h"

namespace qf {

ChartContext chart_context(App& app) {
    std::optional<std::string> rescan_name;
    if (app.home.rescan_job) rescan_name = app.home.rescan_job->request.name;
    return ChartContext{app.view,    app.home.scans, app.home.disks, app.settings, app.filter, app.panels,
                        app.ui,      app.cleanup,    app.repaint,    std::move(rescan_name)};
}

void apply_chart_effects(App& app, const ChartEffects& fx, double now) {
    if (fx.undo) undo_last_step(app);
    carry_out_panel_requests(app, fx.cleanup_panel);
    if (fx.queue_node) queue_node_for_cleanup(app, *fx.queue_node, fx.queue_verdict);
    if (fx.rescan_node) request_rescan(app, *fx.rescan_node, now);
    if (fx.reveal) spawn_reveal(*fx.reveal);
    if (fx.open) spawn_open(*fx.open);
    if (fx.open_settings) app.settings_open = true;
    if (fx.theme) app.settings.theme = *fx.theme;
    if (fx.palette) app.settings.palette = *fx.palette;
}

void draw_rings_page(App& app, const PanelRect& central, double now) {
    {
        ChartContext c = chart_context(app);
        apply_chart_effects(app, rings_page_keys(c, app.settings_open || app.cleanup.confirm_open, now), now);
    }
    // The queue's tints as the queue stands now: an item queued after the last frame's panels
    // (a drop, a check's answer) is tinted in the side panel too, not only in the chart.
    if (const auto shown = app.view.current_scan; shown && *shown < app.home.scans.size())
        refresh_queue_coverage(app.view.queue_coverage, app.home.scans[*shown]);
    // The side panel comes before the central area, which takes what it leaves.
    PanelRect area = central;
    set_focus_region(FocusRegion::SidePanel);
    const float left = draw_side_panel(app, central.y, now);
    set_focus_region(FocusRegion::Page);
    area.w = std::max(0.0f, left - central.x);
    ChartContext c = chart_context(app);
    const ChartEffects fx = rings_page_central(c, area, now);
    apply_chart_effects(app, fx, now);
    draw_notice_box(app, fx.chart.value_or(area));
}

void top_panel(App& app, double now) {
    ChartContext c = chart_context(app);
    apply_chart_effects(app, header_bar(c, now), now);
    // The banner spans the bar's whole width under the header row and its margins.
    const ImVec2 pos = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    ImGui::SetCursorScreenPos(ImVec2(pos.x, pos.y + TOP_BAR_POINTS * app.ui.pixels_per_point));
    ImGui::PushClipRect(pos, ImVec2(pos.x + size.x, pos.y + size.y), false);
    const BannerRequest banner = update_banner(app.update, offer_installable_here(app.update), app.ui, size.x, now);
    ImGui::PopClipRect();
    if (banner.animating) request_repaint(app.ui, 1.0 / 30);
    if (banner.open_download && app.update.available_update) open_url(app.update.available_update->download_url);
    if (banner.install && offer_installable_here(app.update)) spawn_update_install(app.update, app.repaint);
}

}  // namespace qf
