#include "app/shell_panels.h"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "app/app.h"
#include "app/home_actions.h"
#include "app/notice.h"
#include "app/rings_page.h"
#include "app/top_bar.h"
#include "home/home_screen.h"
#include "settings/text_lookup.h"
#include "ui/button.h"
#include "ui/focus_path.h"
#include "ui/screen_text.h"
#include "update/update_banner.h"

namespace qf {

ShellLayout shell_layout(float width, float height, float pixels_per_point, float banner_height) {
    const float top_h = TOP_BAR_POINTS * pixels_per_point + banner_height;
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
    end_panel();
    set_focus_region(FocusRegion::Page);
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
            requests = home_panel(app, now);
        }
        end_panel();
        carry_out_home_requests(app, std::move(requests), now);
    }
}

bool disconnected_banner(const App& app, std::string_view disk_name) {
    const float ppp = app.ui.pixels_per_point;
    const float margin = 10.0f * ppp;
    const Color32 fill = at_factor(WARNING_AMBER, app.ui.theme.dark ? 0.16f : 0.1f);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // The frame is painted behind its contents once their height is known.
    draw->ChannelsSplit(2);
    draw->ChannelsSetCurrent(1);
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImGui::SetCursorScreenPos(ImVec2(start.x + margin, start.y + margin));
    ImGui::BeginGroup();
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(WARNING_AMBER));
    ImGui::TextUnformatted("\u26A0");
    ImGui::PopStyleColor();
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(app.ui.theme.text_strong));
    draw_plain_text(tr_args_current("disconnected.title", {"name", disk_name}));
    ImGui::PopStyleColor();
    const std::string button = tr_current("disconnected.rescan");
    const float button_w = ImGui::CalcTextSize(button.c_str()).x + ImGui::GetStyle().FramePadding.x * 2;
    ImGui::SameLine(start.x + width - margin - button_w - ImGui::GetWindowPos().x);
    ImGui::PushID("rescan");
    const bool rescan = qf::button("##rescan", button);
    if (ImGui::IsItemHovered()) {
        const std::string hint = tr_current("disconnected.rescan_hint");
        ImGui::SetTooltip("%s", hint.c_str());
    }
    ImGui::PopID();
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(app.ui.theme.text_weak));
    ImGui::PushTextWrapPos(start.x + width - margin - ImGui::GetWindowPos().x);
    draw_plain_text(tr_current("disconnected.body"));
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::EndGroup();
    const ImVec2 end(start.x + width, ImGui::GetItemRectMax().y + margin);
    draw->ChannelsSetCurrent(0);
    draw->AddRectFilled(start, end, to_imgui(fill), 10.0f * ppp);
    draw->AddRect(start, end, to_imgui(at_factor(WARNING_AMBER, 0.45f)), 10.0f * ppp, 0, 1.0f);
    draw->ChannelsMerge();
    ImGui::SetCursorScreenPos(ImVec2(start.x, end.y));
    ImGui::Dummy(ImVec2(width, 6.0f * ppp));
    return rescan;
}

}  // namespace qf
