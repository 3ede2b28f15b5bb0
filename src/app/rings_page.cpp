#include "app/rings_page.h"

#include <imgui.h>

#include <algorithm>

#include "app/app.h"
#include "app/cleanup_actions.h"
#include "app/notice.h"
#include "app/page_shortcuts.h"
#include "app/rings_view.h"
#include "app/shell_panels.h"
#include "app/side_panel_slot.h"
#include "app/scan_requests.h"
#include "home/folder_rescan.h"
#include "panels/filter_bar.h"
#include "ui/focus_path.h"
#include "ui/panels.h"

namespace qf {

void draw_rings_page(App& app, const PanelRect& central, double now) {
    // Before anything reads sizes this frame: the page's shortcuts, the side panel and the chart.
    refilter_sizes(app.view, app.home.scans, app.settings, app.filter, now);
    // The page's shortcuts act on fresh sizes, and never while a modal window is open.
    if (!app.settings_open && !app.cleanup.confirm_open) {
        const PageShortcutRequests requests = rings_page_shortcuts(app, now);
        if (requests.undo) undo_last_step(app);
        if (requests.rescan_node) request_rescan(app, *requests.rescan_node, now);
        if (requests.queue_node) queue_node_for_cleanup(app, *requests.queue_node);
    }
    // The side panel comes before the central area, which takes what it leaves.
    PanelRect area = central;
    set_focus_region(FocusRegion::SidePanel);
    const float left = draw_side_panel(app, central.y, now);
    set_focus_region(FocusRegion::Page);
    area.w = std::max(0.0f, left - central.x);
    PanelRect chart = area;
    if (begin_panel("##central", area)) {
        const std::optional<std::size_t> shown = app.view.current_scan;
        if (shown && *shown < app.home.scans.size()) {
            const ScanRecord& record = app.home.scans[*shown];
            if (record.disconnected_name && disconnected_banner(app, *record.disconnected_name))
                request_rescan(app, 0, now);
        }
        // The filter and search row; a changed filter makes the next frame recompute the sizes.
        const Filter before = app.filter;
        PanelContext c = panel_context(app);
        std::optional<std::string> rescan_name;
        if (app.home.rescan_job) rescan_name = app.home.rescan_job->request.name;
        filter_bar(c, app.filter, rescan_name, now);
        ImGui::Dummy(ImVec2(0, 2 * app.ui.pixels_per_point));
        if (filter_changed(before, app.filter)) app.view.sizes_dirty = true;
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const ImVec2 room = ImGui::GetContentRegionAvail();
        chart = {at.x, at.y, std::max(room.x, 0.0f), std::max(room.y, 0.0f)};
        rings_view(app, chart, now);
    }
    end_panel();
    draw_notice_box(app, chart);
}

}  // namespace qf
