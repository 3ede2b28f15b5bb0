#include "ui/panels.h"

#include <imgui.h>

namespace qf {

bool begin_panel(const char* id, PanelRect rect) {
    ImGui::SetNextWindowPos(ImVec2(rect.x, rect.y));
    ImGui::SetNextWindowSize(ImVec2(rect.w, rect.h));
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                       ImGuiWindowFlags_NoFocusOnAppearing;
    // The layout decides the size: ImGui's minimum window size would make a thin top bar
    // taller than its rectangle, over the panels below it.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(0, 0));
    const bool open = ImGui::Begin(id, nullptr, flags);
    ImGui::PopStyleVar();
    return open;
}

void end_panel() { ImGui::End(); }

}  // namespace qf
