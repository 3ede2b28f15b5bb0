/*
 * Makes a square press area, then paints a fill for hover or focus and the icon over it. No state
 * is kept here; the response goes back to the caller unchanged, also when the button is out of
 * view.
 */
#include "ui/top_bar_button.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>

#include "ui/pressable.h"
#include "ui/theme.h"

namespace qf {

WidgetResponse top_bar_button(void* icon, float icon_w, float icon_h, std::string_view label, Color32 tint,
                              const ThemeColors& theme, float ppp) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // The label only names the button: hashed as bytes, never parsed as a format or an ID.
    const ImGuiID id = ImHashData(label.data(), label.size(), window->IDStack.back());
    const float side = TOP_BAR_BUTTON_POINTS * ppp;
    WidgetInfo info;
    info.role = WidgetRole::Button;
    info.label.assign(label);
    const WidgetResponse response = pressable(id, side, side, std::move(info));
    if (!response.visible) return response;
    const ImVec2 min_corner(response.min_x, response.min_y), max_corner(response.max_x, response.max_y);
    ImDrawList* draw = window->DrawList;
    // Keyboard focus shares the hover fill because make_style hides ImGui's own focus highlight.
    if (response.hovered || response.focused)
        draw->AddRectFilled(min_corner, max_corner, to_imgui(theme.widget_hovered), 7.0f * ppp);
    if (icon) {
        // Size and corner are rounded separately so the texture covers whole pixels and stays
        // sharp: 16 points at 1.25 are 20 pixels, and in a 35-pixel button at x = 100 the corner
        // falls at 107.5, drawn at 108.
        const ImVec2 size(std::round(icon_w * ppp), std::round(icon_h * ppp));
        const ImVec2 min(std::round((min_corner.x + max_corner.x - size.x) / 2),
                         std::round((min_corner.y + max_corner.y - size.y) / 2));
        draw->AddImage(icon, min, ImVec2(min.x + size.x, min.y + size.y), ImVec2(0, 0), ImVec2(1, 1), to_imgui(tint));
    }
    return response;
}

}  // namespace qf
