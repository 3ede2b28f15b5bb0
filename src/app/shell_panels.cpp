/*
 * Splits the display into a top bar and the area below it, then draws both each frame. The top bar
 * goes first, and its clicks can change `showing_rings`; that flag is read only afterwards, so the
 * area below already follows the click in the same frame.
 */
#include "app/shell_panels.h"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "app/app.h"
#include "app/home_actions.h"
#include "app/notice.h"
#include "app/chart_slot.h"
#include "home/home_screen.h"
#include "settings/text_lookup.h"
#include "ui/button.h"
#include "ui/focus_path.h"
#include "ui/screen_text.h"
#include "update/update_banner.h"

namespace qf {

ShellLayout shell_layout(float width, float height, float pixels_per_point, float banner_height) {
    const float top_h = TOP_BAR_POINTS * pixels_per_point + banner_height;
    // At 2 pixels per point without a banner, an 800 x 600 display gets a bar 92 high and a
    // central area 508 high. A display shorter than the bar gives height 0, not a negative one.
    return {{0, 0, width, top_h}, {0, top_h, width, std::max(0.0f, height - top_h)}};
}

void draw_shell_panels(App& app, double now) {
    const ImGuiIO& io = ImGui::GetIO();
    const float banner_h = banner_shown(app.update) ? update_banner_height(app.ui.pixels_per_point) : 0;
    ShellLayout layout = shell_layout(io.DisplaySize.x, io.DisplaySize.y, app.ui.pixels_per_point, banner_h);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, to_imgui(app.ui.theme.bg_extreme));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8 * app.ui.pixels_per_point, 6 * app.ui.pixels_per_point));
    set_focus_region(FocusRegion::TopBar);
    if (begin_panel("##top_bar", layout.top)) top_panel(app, now);
    // Called even when begin_panel returned false, as is the one below.
    end_panel();
    set_focus_region(FocusRegion::Page);
    // Popped before the central area is drawn, so colour and padding affect the top bar alone.
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    if (app.view.showing_rings) {
        draw_rings_page(app, layout.central, now);
    } else {
        // The home screen or the progress screen fill this area; the notice shows as their
        // first line.
        HomeRequests requests;
        if (begin_panel("##central", layout.central)) {
            draw_notice_line(app);
            HomeContext c = home_context(app);
            requests = home_panel(c, now);
        }
        end_panel();
        // Carried out only after the panel has ended, so no request changes the app while
        // home_panel is still drawing from it.
        carry_out_home_requests(app, std::move(requests), now);
    }
}

}  // namespace qf
