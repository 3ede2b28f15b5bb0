#include "settings_window/keyboard_focus.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

namespace qf {

void begin_tab_cycle(TabCycle& cycle) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    cycle.stops.clear();
    cycle.direction = 0;
    // A window that opens shows no focus yet; the first Tab goes to its first control.
    if (ImGui::IsWindowAppearing()) g.NavDisableHighlight = true;
    const ImGuiIO& io = ImGui::GetIO();
    if (!io.KeyCtrl && !io.KeyAlt && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Tab), true)) {
        cycle.direction = io.KeyShift ? -1 : 1;
        // Dear ImGui would focus and open the next text field: ours is the one order.
        if (g.NavMoveFlags & ImGuiNavMoveFlags_Tabbing) ImGui::NavMoveRequestCancel();
    }
    // Enter acts like Space on a focused button, switch, swatch or drop-down box.
    const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                       ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
    if (enter && g.NavId != 0 && g.ActiveId == 0 && !g.NavDisableHighlight) {
        g.NavActivateId = g.NavActivateDownId = g.NavActivatePressedId = g.NavId;
    }
}

void tab_stop(TabCycle& cycle) {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    const ImRect& r = g.LastItemData.Rect;
    if (g.LastItemData.ID != 0) cycle.stops.push_back({g.LastItemData.ID, g.CurrentWindow, r.Min.x, r.Min.y, r.Max.x, r.Max.y});
}

void end_tab_cycle(TabCycle& cycle) {
    if (cycle.direction == 0 || cycle.stops.empty()) return;
    ImGuiContext& g = *ImGui::GetCurrentContext();
    const auto n = static_cast<int>(cycle.stops.size());
    const auto at = std::find_if(cycle.stops.begin(), cycle.stops.end(),
                                 [&](const TabStop& s) { return s.id == g.NavId || s.id == g.ActiveId; });
    int next = 0;
    // A focus nobody sees (the window's own first item, or after a click) starts the round.
    if (at == cycle.stops.end() || g.NavDisableHighlight) {
        next = cycle.direction > 0 ? 0 : n - 1;
    } else {
        next = (static_cast<int>(at - cycle.stops.begin()) + cycle.direction + n) % n;
    }
    // Leaving a number box being typed into keeps what was typed (it applies as it is typed).
    if (g.ActiveId != 0) ImGui::ClearActiveID();
    const TabStop& stop = cycle.stops[static_cast<std::size_t>(next)];
    ImGui::FocusWindow(stop.window);
    ImGui::SetFocusID(stop.id, stop.window);
    g.NavDisableHighlight = false;
    g.NavDisableMouseHover = true;
    g.NavMousePosDirty = false;
    ImGui::ScrollToRect(stop.window, ImRect(stop.min_x, stop.min_y, stop.max_x, stop.max_y),
                        ImGuiScrollFlags_KeepVisibleEdgeY);
}

}  // namespace qf
