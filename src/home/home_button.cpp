/*
 * Draws a button by hand on top of the shared press handling: the ID and size go through
 * `pressable`, and its response decides the fill, the border and the result. Label or icon is
 * painted straight into the draw list.
 */
#include "home/home_button.h"

#include <imgui_internal.h>

#include <cmath>

#include "ui/pressable.h"
#include "ui/widget_info.h"

namespace qf {

bool home_button(const char* id, const std::string& label, ImVec2 size, HomeButtonLook look) {
    const ImGuiID item = ImGui::GetID(id);
    // BeginDisabled sets this flag; it is read once so that the widget info and the returned click
    // agree.
    const bool enabled = (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) == 0;
    const WidgetResponse response =
        pressable(item, size.x, size.y, WidgetInfo{WidgetRole::Button, enabled, std::nullopt, std::nullopt, label});
    if (!response.visible) return false;
    const ImRect box(response.min_x, response.min_y, response.max_x, response.max_y);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImGuiStyle& style = ImGui::GetStyle();
    // The pressed colour needs held and hovered together; a button held with the pointer dragged
    // off keeps the plain fill.
    const ImGuiCol fill = response.held && response.hovered ? ImGuiCol_ButtonActive
                          : response.hovered                ? ImGuiCol_ButtonHovered
                                                            : ImGuiCol_Button;
    if (look.framed || response.hovered || response.held) {
        // The colour helpers apply the style's alpha, which BeginDisabled lowers.
        draw->AddRectFilled(box.Min, box.Max, ImGui::GetColorU32(fill), style.FrameRounding);
        if (look.framed && style.FrameBorderSize > 0)
            draw->AddRect(box.Min, box.Max, ImGui::GetColorU32(ImGuiCol_Border), style.FrameRounding, 0,
                          style.FrameBorderSize);
    }
    ImGui::RenderNavHighlight(box, item);
    if (look.icon_only) {
        if (!look.icon) return response.clicked && enabled;
        const ImVec2 centre((box.Min.x + box.Max.x) / 2, (box.Min.y + box.Max.y) / 2);
        const float half = look.icon_size / 2;
        // Both corners are rounded to whole pixels: centre 20.5 and size 16 give 12.5 and 28.5,
        // drawn from 13 to 29, still 16 wide.
        draw->AddImage(look.icon, ImVec2(std::round(centre.x - half), std::round(centre.y - half)),
                       ImVec2(std::round(centre.x + half), std::round(centre.y + half)), ImVec2(0, 0), ImVec2(1, 1),
                       ImGui::GetColorU32(ImGui::ColorConvertU32ToFloat4(to_imgui(look.icon_tint))));
        return response.clicked && enabled;
    }
    const ImVec2 text = ImGui::CalcTextSize(label.c_str(), label.c_str() + label.size());
    const ImU32 colour = look.text ? ImGui::GetColorU32(ImGui::ColorConvertU32ToFloat4(to_imgui(*look.text)))
                                   : ImGui::GetColorU32(ImGuiCol_Text);
    const ImVec2 at(std::floor((box.Min.x + box.Max.x - text.x) / 2), std::floor((box.Min.y + box.Max.y - text.y) / 2));
    // A label wider than the button starts left of it, so the clip cuts it at both ends.
    draw->PushClipRect(box.Min, box.Max, true);
    draw->AddText(at, colour, label.c_str(), label.c_str() + label.size());
    draw->PopClipRect();
    return response.clicked && enabled;
}

}  // namespace qf
