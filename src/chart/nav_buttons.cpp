/*
 * Draws the back, up and refresh buttons over the chart, each in a small ImGui window of its own.
 * nav_buttons works out once what is available, and that answer decides both the hints and the
 * look of the buttons. A click moves nothing here: it only sets a field of NavActions for the
 * caller to carry out, and fields of buttons not clicked are left as they were.
 */
#include "chart/nav_buttons.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <string>

#include "chart/chart_context.h"
#include "core/scan_record.h"
#include "rings/view_state.h"
#include "settings/settings.h"
#include "ui/ui_state.h"
#include "ui/ctrl_key_text.h"
#include "core/tree_query.h"
#include "ui/panels.h"
#include "settings/text_lookup.h"
#include "ui/icon_textures.h"
#include "ui/pressable.h"
#include "ui/theme.h"

namespace qf {
namespace {

// In points, like icon_points; both are multiplied by pixels_per_point when drawn, whereas a
// button's left and top are pixels already.
constexpr float NAV_BUTTON_POINTS = 36.0f;

// The window name is the button's identity in ImGui and must differ between buttons. The hint
// serves as both the tooltip and the accessibility label.
struct NavButton {
    const char* window;
    float left;  // pixels
    float top;
    ToolbarIcon icon;
    float icon_points;
    bool available;
    std::string hint;
};

// One round button with the toolkit's button frame; true when clicked. A dimmed button does
// not react to the pointer but still shows why.
bool round_icon_button(ChartContext& c, const NavButton& b) {
    const float ppp = c.ui.pixels_per_point;
    const float side = NAV_BUTTON_POINTS * ppp;
    ImGui::SetNextWindowPos(ImVec2(b.left, b.top));
    ImGui::SetNextWindowSize(ImVec2(side, side));
    // Without padding or border the button fills its window exactly. These two variables and the
    // colour are popped after End, which is due whatever Begin returned.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                       ImGuiWindowFlags_NoScrollWithMouse;
    bool clicked = false;
    if (ImGui::Begin(b.window, nullptr, flags)) {
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        if (!b.available) ImGui::BeginDisabled();
        WidgetInfo info;
        info.role = WidgetRole::Button;
        info.enabled = b.available;
        info.label = b.hint;
        // The same text serves all three buttons, since the id is also derived from the window.
        const WidgetResponse r = pressable(window->GetID("button"), side, side, std::move(info));
        if (r.visible) {
            clicked = r.clicked && b.available;
            const ImRect bb(r.min_x, r.min_y, r.max_x, r.max_y);
            // A button held while the pointer has left it goes back to the plain frame.
            const ImGuiCol frame = r.held && r.hovered ? ImGuiCol_ButtonActive : r.hovered ? ImGuiCol_ButtonHovered : ImGuiCol_Button;
            window->DrawList->AddRectFilled(bb.Min, bb.Max, ImGui::GetColorU32(frame), side / 2);
            const ThemeColors& roles = c.ui.theme;
            const Color32 tint = b.available ? roles.text : at_factor(roles.text_weak, 0.5f);
            // Rounded so that the size asked for is a whole number of pixels and also the size
            // drawn. At 1.25 pixels per point an 18-point icon is 22.5, so 23 pixels; in the
            // 45-pixel button it starts 11 pixels in.
            const float icon = std::round(b.icon_points * ppp);
            void* texture = icon_texture(c.ui.icons, b.icon, static_cast<std::uint32_t>(icon));
            // Without a texture the round frame is still drawn and the button still works.
            if (texture) {
                const ImVec2 min(std::round(bb.Min.x + (side - icon) / 2), std::round(bb.Min.y + (side - icon) / 2));
                window->DrawList->AddImage(texture, min, ImVec2(min.x + icon, min.y + icon), ImVec2(0, 0),
                                           ImVec2(1, 1), to_imgui(tint));
            }
        }
        if (!b.available) ImGui::EndDisabled();
        // ImGui reports a disabled item as not hovered unless this flag is given, and the hint
        // must then say why the button is dimmed.
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", b.hint.c_str());
    }
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);
    return clicked;
}

}  // namespace

NavAvailability nav_availability(const ChartContext& c, bool rescan_running) {
    NavAvailability a;
    a.back = !c.view.view_history.empty();
    const ScanTree* tree = current_tree(c.view, c.scans);
    // Going back depends on the history alone, so that answer stands even without a tree or with a
    // focus outside it.
    if (!tree || c.view.focus >= tree->nodes.size()) return a;
    // The root has no parent, so there is nothing above it to go to.
    a.up = tree->nodes[c.view.focus].parent != NO_NODE;
    a.refresh = !rescan_running && node_path(tree->nodes, c.view.focus).has_value();
    return a;
}

// For back and up, an available button's hint names its key and an unavailable one's gives the
// reason.
NavHints nav_hints(const NavAvailability& a) {
    return {a.back ? tr_current("nav.back") + " (" + ctrl_key_text() + "[)" : tr_current("nav.no_back"),
            a.up ? tr_current("nav.up") + " (Esc / \u2191)" : tr_current("nav.at_top"),
            tr_current(a.refresh ? "nav.refresh" : "nav.refreshing")};
}

void nav_buttons(ChartContext& c, const PanelRect& chart, bool rescan_running, NavActions& actions) {
    const float ppp = c.ui.pixels_per_point;
    const NavAvailability a = nav_availability(c, rescan_running);
    NavHints hints = nav_hints(a);
    const float top = chart.y + 8 * ppp;
    const NavButton back{"##nav_back", chart.x + 8 * ppp, top, ToolbarIcon::Back, 18, a.back, std::move(hints.back)};
    // Back covers 8 to 44 points from the chart's left edge, so starting at 50 leaves a gap of 6;
    // refresh ends 8 points from the right edge.
    const NavButton up{"##nav_up", chart.x + 50 * ppp, top, ToolbarIcon::Up, 18, a.up, std::move(hints.up)};
    const NavButton refresh{"##nav_refresh", chart.x + chart.w - 44 * ppp, top, ToolbarIcon::Refresh, 17, a.refresh,
                            std::move(hints.refresh)};
    if (round_icon_button(c, back)) actions.back = true;
    if (round_icon_button(c, up)) actions.up = true;
    // The focus is still the node nav_availability checked, as the buttons before this one only
    // set flags.
    if (round_icon_button(c, refresh)) actions.rescan_target = c.view.focus;
}

}  // namespace qf
