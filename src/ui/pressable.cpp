#include "ui/pressable.h"

#include <imgui_internal.h>

namespace qf {

WidgetResponse pressable(ImGuiID id, float width, float height, WidgetInfo info) {
    WidgetResponse response;
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = g.CurrentWindow;
    const ImVec2 pos = window->DC.CursorPos;
    const ImRect bb(pos, ImVec2(pos.x + width, pos.y + height));
    response.min_x = bb.Min.x;
    response.min_y = bb.Min.y;
    response.max_x = bb.Max.x;
    response.max_y = bb.Max.y;
    record_widget_info(std::move(info));
    ImGui::ItemSize(bb);
    // While held the area must say it is alive in every frame, or the next frame forgets the
    // press and the release never counts: a real click (press, then release a few frames
    // later) would do nothing.
    if (g.ActiveId == id) ImGui::KeepAliveID(id);
    if (!ImGui::ItemAdd(bb, id)) return response;
    response.visible = true;
    bool held = false;
    const bool pressed = ImGui::ButtonBehavior(bb, id, &response.hovered, &held);
    const ImGuiIO& io = g.IO;
    const float threshold = io.MouseDragThreshold;
    const bool moved = io.MouseDragMaxDistanceSqr[0] >= threshold * threshold;
    response.clicked = pressed && !(io.MouseReleased[0] && moved);
    response.held = held;
    response.dragging = held && moved && io.MouseDown[0];
    response.focused = g.NavId == id && !g.NavDisableHighlight;
    return response;
}

}  // namespace qf
