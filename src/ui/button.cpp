/*
 * Sizes a button, hands its rectangle to `pressable` for input, focus and accessibility, then
 * paints it from the response that comes back. Colours from ButtonLook go through button_colour
 * and style colours through GetColorU32, so both dim when the button is disabled. The whole
 * sequence runs between BeginDisabled and EndDisabled, and the response is returned even when
 * nothing is painted.
 */
#include "ui/button.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "ui/pressable.h"
#include "ui/theme.h"
#include "ui/widget_info.h"

namespace qf {
namespace {

// The colour's red, green and blue times `f` (clamped), its opacity kept.
Color32 shaded(Color32 c, float f) {
    // Only the upper end needs a clamp for the positive factors used here: 200 at 0.85 gives 170,
    // while 240 at 1.1 would be 264 and becomes 255.
    const auto scale = [f](std::uint8_t v) { return static_cast<std::uint8_t>(std::min(std::lround(v * f), 255L)); };
    return {scale(c.r), scale(c.g), scale(c.b), c.a};
}

// A colour of ours with the style's alpha applied (BeginDisabled lowers it).
ImU32 button_colour(Color32 c) { return ImGui::GetColorU32(ImGui::ColorConvertU32ToFloat4(to_imgui(c))); }

}  // namespace

ImVec2 button_size(std::string_view label) {
    const ImVec2 text = ImGui::CalcTextSize(label.data(), label.data() + label.size());
    const ImVec2 pad = ImGui::GetStyle().FramePadding;
    // The height comes from the font size, not from the measured text, so it is that of a single
    // line.
    return ImVec2(std::ceil(text.x + 2 * pad.x), std::ceil(ImGui::GetFontSize() + 2 * pad.y));
}

WidgetResponse button_response(const char* id, std::string_view label, ImVec2 size, const ButtonLook& look) {
    ImGui::BeginDisabled(!look.enabled);
    const ImGuiID item = ImGui::GetID(id);
    // Read after BeginDisabled, so it covers both this button's own flag and a disabled block
    // opened by the caller.
    const bool enabled = (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) == 0;
    ImFont* font = look.font ? look.font : ImGui::GetFont();
    const float font_px = look.font ? look.font_px : ImGui::GetFontSize();
    // Each side is filled in on its own, so a caller can fix the width and leave the height open.
    // A 14-pixel font with 4 pixels of vertical padding gives a height of 22.
    if (size.x <= 0 || size.y <= 0) {
        const ImVec2 text = font->CalcTextSizeA(font_px, FLT_MAX, 0, label.data(), label.data() + label.size());
        const ImVec2 pad = ImGui::GetStyle().FramePadding;
        if (size.x <= 0) size.x = std::ceil((look.icon_only ? font_px : text.x) + 2 * pad.x);
        if (size.y <= 0) size.y = std::ceil(font_px + 2 * pad.y);
    }
    WidgetResponse response =
        pressable(item, size.x, size.y,
                  WidgetInfo{look.selected ? WidgetRole::RadioButton : WidgetRole::Button, enabled, look.selected,
                             std::nullopt, std::string(label)},
                                         PressOptions{false, look.focus_start});
    // A disabled button must not report a click, whatever the response holds.
    response.clicked = response.clicked && enabled;
    if (response.visible) {
        const ImRect box(response.min_x, response.min_y, response.max_x, response.max_y);
        ImDrawList* draw = ImGui::GetWindowDrawList();
        const ImGuiStyle& style = ImGui::GetStyle();
        // Zero is a real radius and gives square corners; only a negative one falls back to the
        // style.
        const float radius = look.radius >= 0 ? look.radius : style.FrameRounding;
        // The pressed colour needs the pointer on the button too, so dragging off while holding
        // shows the resting fill again.
        const bool held = response.held && response.hovered;
        const bool accent = look.kind == ButtonKind::Accent;
        if (accent) {
            const Color32 fill = look.fill.value_or(ACCENT);
            // A little lighter under the pointer, darker while pressed.
            const Color32 shown = held ? shaded(fill, 0.85f) : response.hovered ? shaded(fill, 1.1f) : fill;
            draw->AddRectFilled(box.Min, box.Max, button_colour(shown), radius);
        } else if (look.framed || response.hovered || response.held) {
            const ImGuiCol fill = held ? ImGuiCol_ButtonActive : response.hovered ? ImGuiCol_ButtonHovered : ImGuiCol_Button;
            draw->AddRectFilled(box.Min, box.Max, ImGui::GetColorU32(fill), radius);
            if (look.framed && style.FrameBorderSize > 0)
                draw->AddRect(box.Min, box.Max, ImGui::GetColorU32(ImGuiCol_Border), radius, 0, style.FrameBorderSize);
        }
        if (look.icon_only) {
            if (look.icon) {
                const ImVec2 centre((box.Min.x + box.Max.x) / 2, (box.Min.y + box.Max.y) / 2);
                const float half = look.icon_px / 2;
                // Both corners are rounded to whole pixels so the icon is not blurred across pixel
                // borders. A 16-pixel icon centred at 50.5 runs from 43 to 59.
                draw->AddImage(look.icon, ImVec2(std::round(centre.x - half), std::round(centre.y - half)),
                               ImVec2(std::round(centre.x + half), std::round(centre.y + half)), ImVec2(0, 0),
                               ImVec2(1, 1), button_colour(look.icon_tint));
            }
        } else {
            const ImVec2 text = font->CalcTextSizeA(font_px, FLT_MAX, 0, label.data(), label.data() + label.size());
            // An explicit text colour comes first, then white on an accent, then the style's text
            // colour.
            const ImU32 colour = look.text ? button_colour(*look.text) : accent ? button_colour(WHITE) : ImGui::GetColorU32(ImGuiCol_Text);
            const ImVec2 at(std::floor((box.Min.x + box.Max.x - text.x) / 2),
                            std::floor((box.Min.y + box.Max.y - text.y) / 2));
            // A label wider than the box starts left of it: 60 pixels of text in a box from 0 to
            // 40 start at -10. The clip cuts it evenly at both sides.
            draw->PushClipRect(box.Min, box.Max, true);
            draw->AddText(font, font_px, at, colour, label.data(), label.data() + label.size());
            draw->PopClipRect();
        }
    }
    // Closes the BeginDisabled at the top; a return added in between would leave ImGui's disabled
    // stack unbalanced.
    ImGui::EndDisabled();
    return response;
}

bool button(const char* id, std::string_view label, ImVec2 size, const ButtonLook& look) {
    return button_response(id, label, size, look).clicked;
}

}  // namespace qf
