#include "chart/chart_response.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace qf {

ChartResponse chart_interaction(ChartRect rect) {
    const auto snap = [](float v) { return std::round(v * 32.0f) / 32.0f; };
    const ImVec2 min(snap(rect.x0), snap(rect.y0));
    const ImVec2 size(std::max(snap(rect.x1) - min.x, 1.0f), std::max(snap(rect.y1) - min.y, 1.0f));
    ImGui::SetCursorScreenPos(min);
    const bool released =
        ImGui::InvisibleButton("##chart", size, ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    const ImGuiIO& io = ImGui::GetIO();
    ChartResponse r;
    r.hovered = ImGui::IsItemHovered();
    r.dragging = ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left);
    // A press that wandered past the drag threshold before its release was a drag.
    const bool wandered = io.MouseDragMaxDistanceSqr[ImGuiMouseButton_Left] >= io.MouseDragThreshold * io.MouseDragThreshold;
    r.clicked = released && ImGui::IsMouseReleased(ImGuiMouseButton_Left) && !wandered;
    r.secondary_clicked = released && ImGui::IsMouseReleased(ImGuiMouseButton_Right);
    if (ImGui::IsMousePosValid()) r.pointer = Point2{io.MousePos.x, io.MousePos.y};
    return r;
}

}  // namespace qf
