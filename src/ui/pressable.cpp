#include "ui/pressable.h"

#include <imgui_internal.h>

#include "ui/focus_path.h"

namespace qf {

WidgetResponse pressable(ImGuiID id, float width, float height, WidgetInfo info, PressOptions options) {
    WidgetResponse response;
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = g.CurrentWindow;
    const ImVec2 pos = window->DC.CursorPos;
    const ImRect bb(pos, ImVec2(pos.x + width, pos.y + height));
    response.min_x = bb.Min.x;
    response.min_y = bb.Min.y;
    response.max_x = bb.Max.x;
    response.max_y = bb.Max.y;
    const std::string name = options.focusable ? info.label : std::string();
    record_widget_info(std::move(info));
    ImGui::ItemSize(bb);
    // While held the area must say it is alive in every frame, or the next frame forgets the
    // press and the release never counts: a real click (press, then release a few frames
    // later) would do nothing.
    if (g.ActiveId == id) ImGui::KeepAliveID(id);
    const bool added = ImGui::ItemAdd(bb, id);
    // Also out of view: the keyboard may tab to it and scroll it in.
    if (options.focusable) focus_stop(name, options.start);
    if (!added) return response;
    response.visible = true;
    bool held = false;
    const ImGuiButtonFlags flags =
        options.secondary ? ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight : 0;
    const bool pressed = ImGui::ButtonBehavior(bb, id, &response.hovered, &held, flags);
    const ImGuiIO& io = g.IO;
    const float threshold = io.MouseDragThreshold;
    const bool moved = io.MouseDragMaxDistanceSqr[0] >= threshold * threshold;
    const bool by_right = pressed && io.MouseReleased[1] && !io.MouseReleased[0];
    response.secondary_clicked = by_right;
    response.clicked = pressed && !by_right && !(io.MouseReleased[0] && moved);
    response.held = held;
    response.dragging = held && moved && io.MouseDown[0];
    response.focused = has_focus(id);
    return response;
}

bool hover_area(const char* id, float width, float height) {
    ImGuiWindow* window = GImGui->CurrentWindow;
    const ImVec2 pos = window->DC.CursorPos;
    const ImRect bb(pos, ImVec2(pos.x + width, pos.y + height));
    ImGui::ItemSize(bb);
    if (!ImGui::ItemAdd(bb, window->GetID(id), nullptr, ImGuiItemFlags_NoNav)) return false;
    return ImGui::IsItemHovered();
}

}  // namespace qf
