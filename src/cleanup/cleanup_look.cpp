#include "cleanup/cleanup_look.h"

#include <imgui.h>

#include <cfloat>
#include <cmath>

#include "ui/widget_info.h"

namespace qf {

ImFont* CleanupLook::font(bool small) const {
    ImFont* f = fonts ? (small ? fonts->small : fonts->body) : nullptr;
    return f ? f : ImGui::GetFont();
}

bool filled_button(const CleanupLook& look, const char* id, const std::string& text, float width, float height,
                   std::optional<Color32> fill, Color32 text_color, float radius, bool enabled) {
    ImGui::BeginDisabled(!enabled);
    if (fill) {
        ImGui::PushStyleColor(ImGuiCol_Button, to_imgui(*fill));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, to_imgui(at_factor(*fill, 1.1f)));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, to_imgui(at_factor(*fill, 0.85f)));
    }
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, radius);
    ImGui::PushID(id);
    const bool clicked = ImGui::Button("##button", ImVec2(width, height));
    ImGui::PopID();
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    ImFont* font = look.font(false);
    const float px = look.pt(BUTTON_TEXT_POINTS);
    const ImVec2 e = font->CalcTextSizeA(px, FLT_MAX, 0.0f, text.c_str(), text.c_str() + text.size());
    ImGui::GetWindowDrawList()->AddText(
        font, px, ImVec2(std::floor((min.x + max.x - e.x) / 2), std::floor((min.y + max.y - e.y) / 2)),
        to_imgui(enabled ? text_color : at_factor(text_color, 0.6f)), text.c_str(), text.c_str() + text.size());
    record_widget_info({WidgetRole::Button, enabled, std::nullopt, std::nullopt, text});
    ImGui::PopStyleVar();
    if (fill) ImGui::PopStyleColor(3);
    ImGui::EndDisabled();
    return clicked && enabled;
}

}  // namespace qf
