/*
 * Lays out a square box with an optional label, gives the whole area to `pressable` for input,
 * then paints over it. The flag flips before the recorded entry is updated and the box is painted,
 * so both show the new state in the frame of the click.
 */
#include "ui/tick_box.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <string>

#include "ui/pressable.h"
#include "ui/theme.h"
#include "ui/widget_info.h"

namespace qf {
namespace {

// Going through GetColorU32 applies the style's global alpha, so these colours fade with the rest
// inside a disabled block; to_imgui alone would leave them at full strength.
ImU32 box_colour(Color32 c) { return ImGui::GetColorU32(ImGui::ColorConvertU32ToFloat4(to_imgui(c))); }

}  // namespace

WidgetResponse tick_box(const char* id, bool& ticked, std::string_view label, const ThemeColors& theme,
                        bool show_label) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float side = ImGui::GetFrameHeight();
    const float text_w = show_label ? ImGui::CalcTextSize(label.data(), label.data() + label.size()).x : 0;
    // The label belongs to the click area: a side of 19, a spacing of 4 and a text of 60 make 83
    // pixels. Without a drawn label the area is just the box.
    const float width = show_label && !label.empty() ? side + style.ItemInnerSpacing.x + text_w : side;
    const bool enabled = (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) == 0;
    // The label is recorded even when it is not drawn, so the box still has a name.
    WidgetInfo info{WidgetRole::CheckBox, enabled, std::nullopt, std::nullopt, std::string(label)};
    WidgetResponse response = pressable(ImGui::GetID(id), width, side, std::move(info));
    if (response.clicked && enabled) {
        ticked = !ticked;
        response.changed = true;
        // Lets ImGui::IsItemEdited report the flip to the caller; it relies on the box still being
        // the last item.
        ImGui::MarkItemEdited(GImGui->LastItemData.ID);
    }
    // Done before the visibility check, so a box out of view still records its state, and before
    // another widget can add an entry.
    last_widget_info().on = ticked;
    if (!response.visible) return response;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float ppp = side / 19.0f;  // the frame height at one point per pixel
    const ImVec2 min(response.min_x, response.min_y);
    const ImVec2 max(min.x + side, min.y + side);
    const float radius = 4 * ppp;
    if (ticked) {
        draw->AddRectFilled(min, max, box_colour(theme.tick_fill), radius);
        // The tick: two strokes in white.
        const float s = side;
        // The points are fractions of the side: for 20 pixels the tick runs from (5, 10.4) down to
        // (8.6, 14) and up to (15.2, 6.4).
        const ImVec2 a(min.x + s * 0.25f, min.y + s * 0.52f), b(min.x + s * 0.43f, min.y + s * 0.70f),
            c(min.x + s * 0.76f, min.y + s * 0.32f);
        draw->AddLine(a, b, box_colour(WHITE), 2.0f * ppp);
        draw->AddLine(b, c, box_colour(WHITE), 2.0f * ppp);
    } else {
        draw->AddRectFilled(min, max, ImGui::GetColorU32(response.hovered ? ImGuiCol_FrameBgHovered : ImGuiCol_FrameBg),
                            radius);
        // The stroke is centred on its path, so the rectangle shrinks by half the width on each
        // side to keep the outline within the box.
        const float w = 1.5f * ppp;
        draw->AddRect(ImVec2(min.x + w / 2, min.y + w / 2), ImVec2(max.x - w / 2, max.y - w / 2),
                      box_colour(theme.text_weak), radius, 0, w);
    }
    if (show_label && !label.empty()) {
        // Rounded down so the text starts on a whole pixel row: a side of 19 and a font of 14 give
        // 2.5, drawn at 2 when the box is on a whole pixel.
        const ImVec2 at(max.x + style.ItemInnerSpacing.x, std::floor(min.y + (side - ImGui::GetFontSize()) / 2));
        draw->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), label.data(), label.data() + label.size());
    }
    return response;
}

}  // namespace qf
