#include "ui/drop_overlay.h"

#include <imgui.h>

#include <cmath>

#include "ui/theme.h"

namespace qf {

DropOverlayGeometry drop_overlay_geometry(float min_x, float min_y, float max_x, float max_y, float ppp) {
    const float inset = 12 * ppp;
    return {min_x + inset, min_y + inset, max_x - inset, max_y - inset, 14 * ppp, 2 * ppp, 22 * ppp};
}

Color32 drop_overlay_fill(Color32 panel_background) {
    // channel x 0.88 + 0.5, clamped, truncated: the same as rounding at a factor.
    return at_factor(panel_background, 0.88f);
}

void paint_drop_overlay(std::string_view text, const ThemeColors& theme, float ppp) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const ImVec2 min = viewport->Pos;
    const ImVec2 max(min.x + viewport->Size.x, min.y + viewport->Size.y);
    const DropOverlayGeometry g = drop_overlay_geometry(min.x, min.y, max.x, max.y, ppp);
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    draw->AddRectFilled(min, max, to_imgui(drop_overlay_fill(theme.panel_bg)));
    // ImGui strokes half a pixel inside the corners it is given; undo that so the line is
    // centred on the inset rectangle.
    draw->AddRect(ImVec2(g.outline_min_x - 0.5f, g.outline_min_y - 0.5f),
                  ImVec2(g.outline_max_x + 0.5f, g.outline_max_y + 0.5f),
                  to_imgui(DROP_OUTLINE), g.outline_radius, 0, g.outline_width);
    ImFont* font = ImGui::GetFont();
    const ImVec2 size = font->CalcTextSizeA(g.text_size, 1e30f, 0.0f, text.data(), text.data() + text.size());
    const ImVec2 at(std::round((min.x + max.x - size.x) / 2), std::round((min.y + max.y - size.y) / 2));
    draw->AddText(font, g.text_size, at, to_imgui(theme.text), text.data(), text.data() + text.size());
}

}  // namespace qf
