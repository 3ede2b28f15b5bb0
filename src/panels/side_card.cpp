/*
 * Draws a card behind content whose height is known only once it has been laid out. The begin call
 * sends the content to the upper draw channel; the end call measures the group, paints shadow,
 * fill and border in the lower one and merges both. The calls must pair within one window and not
 * nest, as ImGui cannot split channels twice.
 */
#include "panels/side_card.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace qf {

SideCard begin_side_card(float ppp) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImDrawList* draw = window->DrawList;
    draw->ChannelsSplit(2);
    draw->ChannelsSetCurrent(1);
    SideCard card{ImGui::GetCursorScreenPos(), window->ContentRegionRect.Max.x};
    // Widgets that take the available width now stop 8 points before the card's edge; the end call
    // restores it.
    window->ContentRegionRect.Max.x -= 8 * ppp;
    ImGui::SetCursorScreenPos(ImVec2(card.min.x + 8 * ppp, card.min.y + 10 * ppp));
    ImGui::BeginGroup();
    return card;
}

Color32 side_card_fill(const ThemeColors& theme) {
    if (!theme.dark) return rgb(255, 255, 255);
    const auto move = [](std::uint8_t ch) {
        // Adding 0.5 before the floor rounds to nearest: 20 gives 31, and 255 stays 255.
        return static_cast<std::uint8_t>(std::clamp(std::floor(ch * 0.955 + 11.475 + 0.5), 0.0, 255.0));
    };
    return Color32{move(theme.panel_bg.r), move(theme.panel_bg.g), move(theme.panel_bg.b), move(theme.panel_bg.a)};
}

void end_side_card(const SideCard& card, const ThemeColors& theme, float ppp) {
    ImGui::EndGroup();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    window->ContentRegionRect.Max.x = card.saved_right;
    const float bottom = ImGui::GetItemRectMax().y + 8 * ppp;
    const ImVec2 max(card.saved_right, bottom);
    ImDrawList* draw = window->DrawList;
    draw->ChannelsSetCurrent(0);
    const float radius = 10 * ppp;
    if (!theme.dark)
        draw->AddRectFilled(ImVec2(card.min.x, card.min.y + 1 * ppp), ImVec2(max.x, max.y + 1 * ppp),
                            to_imgui(Color32{0, 0, 0, 10}), radius);
    draw->AddRectFilled(card.min, max, to_imgui(side_card_fill(theme)), radius);
    draw->AddRect(card.min, max, to_imgui(theme.dark ? Color32{16, 16, 16, 16} : Color32{0, 0, 0, 20}), radius, 0,
                  1 * ppp);
    draw->ChannelsMerge();
    // The empty item makes ImGui count the bottom margin in the window's content height.
    ImGui::SetCursorScreenPos(ImVec2(card.min.x, bottom));
    ImGui::Dummy(ImVec2(0, 0));
}

}  // namespace qf
