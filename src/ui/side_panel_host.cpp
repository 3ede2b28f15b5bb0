#include "ui/side_panel_host.h"

#include <imgui.h>

#include <algorithm>

namespace qf {

float begin_side_panel(float top, float ppp) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float right = viewport->Pos.x + viewport->Size.x;
    const float height = std::max(0.0f, viewport->Pos.y + viewport->Size.y - top);
    const float min_width = SIDE_PANEL_MIN_WIDTH * ppp;
    // Pinned to the right edge: a drag of the left edge changes only the width.
    ImGui::SetNextWindowPos(ImVec2(right, top), ImGuiCond_Always, ImVec2(1, 0));
    ImGui::SetNextWindowSize(ImVec2(SIDE_PANEL_DEFAULT_WIDTH * ppp, height), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSizeConstraints(ImVec2(min_width, height),
                                        ImVec2(std::max(min_width, viewport->Size.x), height));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::Begin(SIDE_PANEL_WINDOW, nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse);
    ImGui::PopStyleVar();
    return ImGui::GetWindowPos().x;
}

void end_side_panel() { ImGui::End(); }

}  // namespace qf
