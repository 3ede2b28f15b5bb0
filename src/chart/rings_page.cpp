#include "chart/rings_page.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>

#include "chart/chart_context.h"
#include "chart/disconnected_banner.h"
#include "chart/page_shortcuts.h"
#include "chart/rings_view.h"
#include "core/filter.h"
#include "core/scan_record.h"
#include "panels/filter_bar.h"
#include "panels/panel_context.h"
#include "rings/view_state.h"
#include "ui/panels.h"
#include "ui/ui_state.h"

namespace qf {

ChartEffects rings_page_keys(ChartContext& ctx, bool modal_open, double now) {
    ChartEffects fx;
    // Before anything reads sizes this frame: the page's shortcuts, the side panel and the chart.
    refilter_sizes(ctx.view, ctx.scans, ctx.settings, ctx.filter, now);
    // The page's shortcuts act on fresh sizes, and never while a modal window is open.
    if (!modal_open) {
        const PageShortcutRequests requests = rings_page_shortcuts(ctx, now);
        fx.undo = requests.undo;
        fx.rescan_node = requests.rescan_node;
        fx.queue_node = requests.queue_node;
    }
    return fx;
}

ChartEffects rings_page_central(ChartContext& ctx, const PanelRect& area, double now) {
    ChartEffects fx;
    PanelRect chart = area;
    // The area never scrolls: its row fits its width, and neither a control taking the keyboard
    // nor a sideways wheel may move the chart and its buttons out of the window.
    if (ImGuiWindow* central = ImGui::FindWindowByName("##central")) {
        central->Scroll = ImVec2(0, 0);
        central->ScrollTarget = ImVec2(FLT_MAX, FLT_MAX);
    }
    if (begin_panel("##central", area)) {
        const std::optional<std::size_t> shown = ctx.view.current_scan;
        if (shown && *shown < ctx.scans.size()) {
            const ScanRecord& record = ctx.scans[*shown];
            if (record.disconnected_name && disconnected_banner(ctx.ui, *record.disconnected_name))
                fx.rescan_node = 0;
        }
        // The filter and search row; a changed filter makes the next frame recompute the sizes.
        const Filter before = ctx.filter;
        PanelContext c{ctx.panels, ctx.view, ctx.scans, ctx.settings, ctx.ui, ctx.repaint, true};
        filter_bar(c, ctx.filter, ctx.rescan_name, now);
        ImGui::Dummy(ImVec2(0, 2 * ctx.ui.pixels_per_point));
        if (filter_changed(before, ctx.filter)) ctx.view.sizes_dirty = true;
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const ImVec2 room = ImGui::GetContentRegionAvail();
        chart = {at.x, at.y, std::max(room.x, 0.0f), std::max(room.y, 0.0f)};
        ChartEffects view_fx = rings_view(ctx, chart, now);
        if (!view_fx.rescan_node) view_fx.rescan_node = fx.rescan_node;
        fx = std::move(view_fx);
    }
    end_panel();
    fx.chart = chart;
    return fx;
}

}  // namespace qf
