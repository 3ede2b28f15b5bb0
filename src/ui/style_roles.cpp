/*
 * Reads the current ImGui style afresh on each call and packs its float colours for our painting,
 * so a changed style shows at the next call.
 */
#include "ui/style_roles.h"

#include <imgui.h>

namespace qf {
namespace {

Color32 role(const ImGuiStyle& style, ImGuiCol col) {
    return from_imgui(ImGui::ColorConvertFloat4ToU32(style.Colors[col]));
}

}  // namespace

StyleRoles style_roles() {
    const ImGuiStyle& style = ImGui::GetStyle();
    StyleRoles roles;
    roles.text = role(style, ImGuiCol_Text);
    roles.weak_text = role(style, ImGuiCol_TextDisabled);
    roles.selection = role(style, ImGuiCol_TextSelectedBg);
    roles.widget_fill = role(style, ImGuiCol_FrameBg);
    roles.widget_outline = role(style, ImGuiCol_Border);
    roles.hovered_fill = role(style, ImGuiCol_FrameBgHovered);
    roles.panel_fill = role(style, ImGuiCol_WindowBg);
    const ImVec4 bg = style.Colors[ImGuiCol_WindowBg];
    // Weighted brightness of the panel, green counting most: rgb(22, 23, 27) gives about 0.09 and
    // is dark, rgb(248, 248, 250) about 0.97 and is light.
    roles.dark = 0.2126f * bg.x + 0.7152f * bg.y + 0.0722f * bg.z < 0.5f;
    roles.strong_text = roles.dark ? WHITE : BLACK;
    return roles;
}

}  // namespace qf
