#include "chart/chart_response.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "ui/pressable.h"

namespace qf {

ChartResponse chart_interaction(ChartRect rect, WidgetInfo label) {
    const auto snap = [](float v) { return std::round(v * 32.0f) / 32.0f; };
    const ImVec2 min(snap(rect.x0), snap(rect.y0));
    const ImVec2 size(std::max(snap(rect.x1) - min.x, 1.0f), std::max(snap(rect.y1) - min.y, 1.0f));
    ImGui::SetCursorScreenPos(min);
    // The chart is where the keyboard's focus rests; its keys are the page's own (the arrows,
    // Enter, Escape, Backspace), so a keyboard activation is no click here.
    PressOptions options;
    options.secondary = true;
    options.start = true;
    const WidgetResponse pressed = pressable(ImGui::GetID("##chart"), size.x, size.y, std::move(label), options);
    const ImGuiIO& io = ImGui::GetIO();
    ChartResponse r;
    r.hovered = pressed.hovered && !pressed.focused;
    r.dragging = pressed.dragging;
    r.clicked = pressed.clicked && ImGui::IsMouseReleased(ImGuiMouseButton_Left);
    r.secondary_clicked = pressed.secondary_clicked;
    if (ImGui::IsMousePosValid()) r.pointer = Point2{io.MousePos.x, io.MousePos.y};
    return r;
}

}  // namespace qf
