#include "ui/top_bar_button.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>

#include "ui/theme.h"
#include "ui/widget_info.h"

namespace qf {

WidgetResponse top_bar_button(void* icon, float icon_w, float icon_h, std::string_view label, Color32 tint,
                              float ppp) {
    WidgetResponse response;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // The label only names the button: hashed as bytes, never parsed as a format or an ID.
    const ImGuiID id = ImHashData(label.data(), label.size(), window->IDStack.back());
    const ImVec2 pos = window->DC.CursorPos;
    const float side = TOP_BAR_BUTTON_POINTS * ppp;
    const ImRect bb(pos, ImVec2(pos.x + side, pos.y + side));
    response.min_x = bb.Min.x;
    response.min_y = bb.Min.y;
    response.max_x = bb.Max.x;
    response.max_y = bb.Max.y;
    ImGui::ItemSize(bb);
    WidgetInfo info;
    info.role = WidgetRole::Button;
    info.label.assign(label);
    record_widget_info(std::move(info));
    if (!ImGui::ItemAdd(bb, id)) return response;
    response.visible = true;
    bool held = false;
    response.clicked = ImGui::ButtonBehavior(bb, id, &response.hovered, &held);
    const ImGuiContext& g = *GImGui;
    response.focused = g.NavId == id && !g.NavDisableHighlight;
    ImDrawList* draw = window->DrawList;
    if (response.hovered || response.focused)
        draw->AddRectFilled(bb.Min, bb.Max, to_imgui(current_theme().widget_hovered), 7.0f * ppp);
    if (icon) {
        const ImVec2 size(std::round(icon_w * ppp), std::round(icon_h * ppp));
        const ImVec2 min(std::round((bb.Min.x + bb.Max.x - size.x) / 2), std::round((bb.Min.y + bb.Max.y - size.y) / 2));
        draw->AddImage(icon, min, ImVec2(min.x + size.x, min.y + size.y), ImVec2(0, 0), ImVec2(1, 1), to_imgui(tint));
    }
    return response;
}

}  // namespace qf
