#include "ui/side_panel_host.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace qf {

float begin_side_panel(float top, float ppp) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float right = viewport->Pos.x + viewport->Size.x;
    const float height = std::max(0.0f, viewport->Pos.y + viewport->Size.y - top);
    const float min_width = SIDE_PANEL_MIN_WIDTH * ppp;
    // Pinned to the right edge: a drag of the left edge changes only the width.
    ImGui::SetNextWindowPos(ImVec2(right, top), ImGuiCond_Always, ImVec2(1, 0));
    ImGui::SetNextWindowSize(ImVec2(SIDE_PANEL_DEFAULT_WIDTH * ppp, height), ImGuiCond_FirstUseEver);
    // The panel gives way in a narrow window: the chart keeps at least half the width.
    const float max_width = std::max(min_width, std::floor(viewport->Size.x / 2));
    ImGui::SetNextWindowSizeConstraints(ImVec2(min_width, height), ImVec2(max_width, height));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    // The edge is the handle: no corner grips.
    for (const ImGuiCol grip : {ImGuiCol_ResizeGrip, ImGuiCol_ResizeGripHovered, ImGuiCol_ResizeGripActive})
        ImGui::PushStyleColor(grip, IM_COL32(0, 0, 0, 0));
    ImGui::Begin(SIDE_PANEL_WINDOW, nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse);
    ImGui::PopStyleColor(3);
    ImGui::PopStyleVar();
    // A one-pixel line in the theme's outline colour marks the edge that resizes the panel.
    const ImVec2 pos = ImGui::GetWindowPos();
    const ImVec2 max(pos.x + ImGui::GetWindowSize().x, pos.y + ImGui::GetWindowSize().y);
    const float x = std::floor(pos.x);  // AddLine itself moves to the pixel centre
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRect(pos, max, false);  // the content's clip rectangle leaves the edge out
    draw->AddLine(ImVec2(x, pos.y), ImVec2(x, max.y), ImGui::GetColorU32(ImGuiCol_Border), 1.0f);
    draw->PopClipRect();
    return pos.x;
}

void end_side_panel() { ImGui::End(); }

}  // namespace qf
