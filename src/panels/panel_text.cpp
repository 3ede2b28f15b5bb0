#include "panels/panel_text.h"

#include <imgui.h>

namespace qf {

float text_width_px(ImFont* font, float px, std::string_view text) {
    return font->CalcTextSizeA(px, 1e30f, 0.0f, text.data(), text.data() + text.size()).x;
}

void sized_label(ImFont* font, float points, float ppp, Color32 color, std::string_view text) {
    if (!font) font = ImGui::GetFont();
    const float px = points * ppp;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 extent = font->CalcTextSizeA(px, 1e30f, 0.0f, text.data(), text.data() + text.size());
    ImGui::GetWindowDrawList()->AddText(font, px, at, to_imgui(color), text.data(), text.data() + text.size());
    ImGui::Dummy(extent);
}

void space_points(float points, float ppp) { ImGui::Dummy(ImVec2(0, points * ppp)); }

}  // namespace qf
