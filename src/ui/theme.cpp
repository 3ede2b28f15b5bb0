/*
 * Fills one colour record per visual mode and turns a record into a complete ImGui style. Several
 * slots share a role, so buttons, fields and headers look alike at rest, hovered and pressed.
 * Roles without a slot here, such as `focus_ring` and `tick_fill`, are for code that paints from
 * the record itself.
 */
#include "ui/theme.h"

#include <imgui.h>

namespace qf {
namespace {

ImVec4 vec(Color32 c) { return ImGui::ColorConvertU32ToFloat4(to_imgui(c)); }

}  // namespace

// Sets every field of the record; a field added to ThemeColors needs a value here and in
// light_theme, as nothing checks for a missing one.
ThemeColors dark_theme() {
    ThemeColors t;
    t.dark = true;
    t.text_strong = rgb(248, 249, 252);
    t.text = rgb(214, 217, 224);
    t.text_weak = rgb(165, 170, 181);
    t.bg_faint = rgb(32, 34, 40);
    t.bg_extreme = rgb(10, 10, 12);
    t.panel_bg = rgb(22, 23, 27);
    t.widget_inactive = rgb(44, 46, 54);
    t.widget_hovered = rgb(58, 61, 72);
    t.widget_active = rgb(72, 76, 90);
    t.selection = rgb(64, 98, 160);
    t.focus_ring = rgb(122, 170, 255);
    t.scrollbar_grab = rgb(112, 117, 130);
    t.tick_fill = ACCENT;
    t.border = rgb(52, 54, 62);
    t.warning = rgb(220, 140, 40);
    t.error = rgb(230, 80, 80);
    return t;
}

ThemeColors light_theme() {
    ThemeColors t;
    t.dark = false;
    t.text_strong = rgb(16, 18, 22);
    t.text = rgb(50, 54, 62);
    t.text_weak = rgb(92, 97, 108);
    t.bg_faint = rgb(238, 239, 242);
    t.bg_extreme = rgb(255, 255, 255);
    t.panel_bg = rgb(248, 248, 250);
    // The widget greys darken from rest to pressed (226, 212, 196 in red), where the dark theme's
    // lighten (44, 58, 72).
    t.widget_inactive = rgb(226, 228, 233);
    t.widget_hovered = rgb(212, 215, 222);
    t.widget_active = rgb(196, 200, 210);
    t.selection = rgb(150, 190, 245);
    t.focus_ring = rgb(28, 98, 210);
    t.scrollbar_grab = rgb(128, 133, 144);
    t.tick_fill = rgb(214, 40, 56);
    t.border = rgb(210, 212, 218);
    t.warning = rgb(200, 120, 20);
    t.error = rgb(200, 40, 40);
    return t;
}

void make_style(ImGuiStyle& style, const ThemeColors& c, float scale) {
    // The reset also restores ImGui's default colours, so a slot not set below, such as the check
    // mark's, keeps that default in both modes.
    style = ImGuiStyle();
    style.WindowRounding = 0;
    style.WindowBorderSize = 0;
    style.FrameRounding = 6;
    style.ChildRounding = 8;
    style.PopupRounding = 8;
    style.GrabRounding = 4;
    style.WindowPadding = ImVec2(10, 8);
    style.ItemSpacing = ImVec2(8, 6);
    // Has to follow the sizes above, which are written for scale 1: at 1.5 the frame rounding of 6
    // becomes 9. Colours are not touched.
    style.ScaleAllSizes(scale);
    ImVec4* col = style.Colors;
    col[ImGuiCol_Text] = vec(c.text);
    col[ImGuiCol_TextDisabled] = vec(c.text_weak);
    // style_roles reads this slot back to decide whether the theme is dark; `c.dark` itself is not
    // used here.
    col[ImGuiCol_WindowBg] = vec(c.panel_bg);
    col[ImGuiCol_ChildBg] = vec(c.bg_faint);
    col[ImGuiCol_PopupBg] = vec(c.panel_bg);
    col[ImGuiCol_Border] = vec(c.border);
    col[ImGuiCol_FrameBg] = vec(c.widget_inactive);
    col[ImGuiCol_FrameBgHovered] = vec(c.widget_hovered);
    col[ImGuiCol_FrameBgActive] = vec(c.widget_active);
    col[ImGuiCol_Button] = vec(c.widget_inactive);
    col[ImGuiCol_ButtonHovered] = vec(c.widget_hovered);
    col[ImGuiCol_ButtonActive] = vec(c.widget_active);
    col[ImGuiCol_Header] = vec(c.widget_inactive);
    col[ImGuiCol_HeaderHovered] = vec(c.widget_hovered);
    col[ImGuiCol_HeaderActive] = vec(c.widget_active);
    col[ImGuiCol_TextSelectedBg] = vec(c.selection);
    col[ImGuiCol_Separator] = vec(c.border);
    col[ImGuiCol_ScrollbarBg] = vec(c.bg_faint);
    col[ImGuiCol_ScrollbarGrab] = vec(c.scrollbar_grab);
    // The handle moves towards the text colour as it is hovered and dragged, which raises its
    // contrast in both modes: 112, 165, 214 in red when dark, 128, 92, 50 when light.
    col[ImGuiCol_ScrollbarGrabHovered] = vec(c.text_weak);
    col[ImGuiCol_ScrollbarGrabActive] = vec(c.text);
    // Our controls draw their own focus ring; the pop-ups' rows show the keyboard as hovering.
    col[ImGuiCol_NavHighlight] = vec(TRANSPARENT);
    col[ImGuiCol_ModalWindowDimBg] = vec(from_straight(0, 0, 0, 100));
}

}  // namespace qf
