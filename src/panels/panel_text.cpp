/*
 * Measures and draws text through ImGui's font and draw list, using Dummy items to give the layout
 * the space taken.
 */
#include "panels/panel_text.h"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "ui/screen_text.h"

namespace qf {

float text_width_px(ImFont* font, float px, std::string_view text) {
    return font->CalcTextSizeA(px, 1e30f, 0.0f, text.data(), text.data() + text.size()).x;
}

void sized_label(ImFont* font, float points, float ppp, Color32 color, std::string_view text, float max_width) {
    if (!font) font = ImGui::GetFont();
    const float px = points * ppp;
    // The default of 1e30f means no limit and skips the fitting; a negative width is raised to 0
    // first.
    const std::string shown = max_width < 1e30f ? fit_text(*font, px, text, std::max(0.0f, max_width)) : std::string(text);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 extent = font->CalcTextSizeA(px, 1e30f, 0.0f, shown.data(), shown.data() + shown.size());
    // Drawing through the draw list does not move the cursor, so the Dummy below claims the text's
    // extent.
    ImGui::GetWindowDrawList()->AddText(font, px, at, to_imgui(color), shown.data(), shown.data() + shown.size());
    ImGui::Dummy(extent);
}

void space_points(float points, float ppp) { ImGui::Dummy(ImVec2(0, points * ppp)); }

}  // namespace qf
