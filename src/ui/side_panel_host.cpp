#include "ui/side_panel_host.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "settings/format.h"

namespace qf {

namespace {

constexpr std::string_view SETTINGS_SECTION = "[Quenfarl][Side panel]\n";
constexpr std::string_view WIDTH_KEY = "Width=";

// The width in points a stored file gives before the first frame: ours, else ImGui's own
// record of the window in pixels (files written before widths were kept in points).
float first_width(float ppp) {
    if (const ImGuiWindowSettings* stored = ImGui::FindWindowSettings(ImHashStr(SIDE_PANEL_WINDOW));
        stored && stored->Size.x > 0)
        return static_cast<float>(stored->Size.x) / ppp;
    return SIDE_PANEL_DEFAULT_WIDTH;
}

}  // namespace

float begin_side_panel(float top, float ppp, float& width_points) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float right = viewport->Pos.x + viewport->Size.x;
    const float height = std::max(0.0f, viewport->Pos.y + viewport->Size.y - top);
    const float min_width = SIDE_PANEL_MIN_WIDTH * ppp;
    if (!(width_points > 0)) width_points = first_width(ppp);
    const float wanted = std::floor(width_points * ppp);
    // Pinned to the right edge: a drag of the left edge changes only the width.
    ImGui::SetNextWindowPos(ImVec2(right, top), ImGuiCond_Always, ImVec2(1, 0));
    ImGui::SetNextWindowSize(ImVec2(wanted, height), ImGuiCond_Always);
    // The panel gives way in a narrow window: the chart keeps at least half the width.
    const float max_width = std::max(min_width, std::floor(viewport->Size.x / 2));
    ImGui::SetNextWindowSizeConstraints(ImVec2(min_width, height), ImVec2(max_width, height));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    // The edge is the handle: no corner grips.
    for (const ImGuiCol grip : {ImGuiCol_ResizeGrip, ImGuiCol_ResizeGripHovered, ImGuiCol_ResizeGripActive})
        ImGui::PushStyleColor(grip, IM_COL32(0, 0, 0, 0));
    ImGui::Begin(SIDE_PANEL_WINDOW, nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse);
    ImGui::PopStyleColor(3);
    ImGui::PopStyleVar();
    // A width other than the one asked for (once the window's limits are applied) is the
    // user's drag; the limits alone keep the wanted width for a wider window.
    const float shown = ImGui::GetWindowSize().x;
    if (std::fabs(shown - std::clamp(wanted, min_width, max_width)) >= 1.0f) width_points = shown / ppp;
    // A one-pixel line in the theme's outline colour marks the edge that resizes the panel.
    const ImVec2 pos = ImGui::GetWindowPos();
    const ImVec2 max(pos.x + ImGui::GetWindowSize().x, pos.y + ImGui::GetWindowSize().y);
    const float x = std::floor(pos.x);  // AddLine itself moves to the pixel centre
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRect(pos, max, false);  // the content's clip rectangle leaves the edge out
    draw->AddLine(ImVec2(x, pos.y), ImVec2(x, max.y), ImGui::GetColorU32(ImGuiCol_Border), 1.0f);
    draw->PopClipRect();
    return pos.x;
}

void end_side_panel() { ImGui::End(); }

std::string side_panel_settings(float width_points) {
    if (!(width_points > 0)) return {};
    return std::string(SETTINGS_SECTION) + std::string(WIDTH_KEY) + format_one_decimal(width_points) + "\n\n";
}

std::optional<float> stored_side_panel_width(std::string_view settings_text) {
    const auto section = settings_text.find(SETTINGS_SECTION);
    if (section == std::string_view::npos) return std::nullopt;
    std::string_view rest = settings_text.substr(section + SETTINGS_SECTION.size());
    if (!rest.starts_with(WIDTH_KEY)) return std::nullopt;
    rest.remove_prefix(WIDTH_KEY.size());
    float width = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), width);
    if (error != std::errc() || !(width > 0) || !std::isfinite(width)) return std::nullopt;
    return width;
}

}  // namespace qf
