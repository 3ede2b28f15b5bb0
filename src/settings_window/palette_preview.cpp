/*
 * Lays out the palette picker as lines of swatches and paints them by hand on the window's draw
 * list. palette_preview measures a name, turns it into a swatch width, puts a pressable area there
 * and draws highlight, ring and name over it. The choice itself stays with the caller: the passed
 * palette is read to mark the current swatch and overwritten on a click. Sizes are given in points
 * and go through look.points before they meet pixel positions.
 */
#include "settings_window/palette_preview.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <numbers>
#include <string>

#include "rings/palette.h"
#include "ui/pressable.h"
#include "ui/theme.h"
#include "ui/ui_state.h"
#include "ui/widget_info.h"

namespace qf {

// The enumerator's value indexes the table, so the names must stay in the order of Palette. A
// value past the ninth entry gets the first name instead of reading beyond the array.
std::string_view swatch_name(Palette palette) {
    static constexpr std::array<std::string_view, 9> names = {"Rainbow", "Pastel", "Vivid",     "Ocean",     "Sunset",
                                                              "Space",   "Sci-Fi", "Cyberpunk", "Monochrome"};
    const auto i = static_cast<std::size_t>(palette);
    return i < names.size() ? names[i] : names[0];
}

// Arc 0 gives 0.58; arc 3 gives 0.5 + 0.58 = 1.08, which wraps to 0.08.
float swatch_arc_position(int arc) {
    const float p = static_cast<float>(arc) / 6.0f + 0.58f;
    return p - std::floor(p);
}

// A name 40 points wide gives 54, so the minimum of 64 applies; one of 60.2 gives 74.2, rounded up
// to 75.
float swatch_width(float name_points) { return std::ceil(std::max(64.0f, name_points + 14.0f)); }

void ring_colours_row(const SettingsLook& look, std::string_view label) {
    setting_row(look, label, "", [](RowArea&) {});
}

void palette_preview(const SettingsLook& look, Palette& palette) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImFont* font = look.ui.fonts.small ? look.ui.fonts.small : ImGui::GetFont();
    const float name_px = look.points(11);
    const float gap = look.points(SWATCH_GAP_POINTS);
    const float height = look.points(SWATCH_HEIGHT_POINTS);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float right = origin.x + ImGui::GetContentRegionAvail().x;
    const ThemeColors& theme = look.ui.theme;
    ImDrawList* draw = window->DrawList;
    float x = origin.x, y = origin.y;
    for (int p = 0; p < 9; ++p) {
        const auto which = static_cast<Palette>(p);
        const std::string_view name = swatch_name(which);
        const ImVec2 name_size = font->CalcTextSizeA(name_px, FLT_MAX, 0, name.data(), name.data() + name.size());
        // The name was measured in pixels, so it is divided back into points for swatch_width.
        const float w = look.points(swatch_width(name_size.x / look.ppp));
        // Testing x against the line's start keeps a swatch wider than the whole line from leaving
        // an empty line above it.
        if (x > origin.x && x + w > right) {
            x = origin.x;
            y += height + gap;
        }
        const ImRect r(ImVec2(x, y), ImVec2(x + w, y + height));
        x += w + gap;
        ImGui::PushID(p);
        const ImGuiID id = window->GetID("swatch");
        ImGui::PopID();
        ImGui::SetCursorScreenPos(r.Min);
        const bool current = palette == which;
        const WidgetResponse response =
            pressable(id, w, height, {WidgetRole::RadioButton, true, current, std::nullopt, std::string(name)});
        // x has already moved on, so a skipped swatch still keeps its place in the layout.
        if (!response.visible) continue;
        const bool hovered = response.hovered;
        const bool clicked = response.clicked;
        if (current || hovered)
            draw->AddRectFilled(r.Min, r.Max, to_imgui(at_factor(theme.widget_hovered, current ? 1.0f : 0.6f)),
                                look.points(10));
        if (current) {
            const float inset = look.points(1);
            draw->AddRect(ImVec2(r.Min.x + inset, r.Min.y + inset), ImVec2(r.Max.x - inset, r.Max.y - inset),
                          to_imgui(ACCENT), look.points(10), 0, look.points(2));
        }
        const ImVec2 centre((r.Min.x + r.Max.x) / 2, r.Min.y + look.points(22));
        constexpr float pi = std::numbers::pi_v<float>;
        // Each arc spans a sixth of the circle less 0.12 radians, which is the gap before the next
        // one; nine points make eight straight pieces.
        const float span = pi / 3 - 0.12f;
        for (int i = 0; i < 6; ++i) {
            const float a0 = static_cast<float>(i) * 2 * pi / 6;
            ImVec2 points[9];
            for (int k = 0; k <= 8; ++k) {
                const float a = a0 + static_cast<float>(k) * span / 8;
                points[k] = ImVec2(centre.x + look.points(12) * std::cos(a), centre.y + look.points(12) * std::sin(a));
            }
            draw->AddPolyline(points, 9, to_imgui(palette_color(which, swatch_arc_position(i))), 0, look.points(6));
        }
        draw->AddText(font, name_px, ImVec2(centre.x - name_size.x / 2, r.Max.y - name_size.y - look.points(4)),
                      to_imgui(theme.text), name.data(), name.data() + name.size());
        if (clicked) palette = which;
    }
    // The picker's whole block, so what follows starts under its last line.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(right - origin.x, y + height - origin.y));
}

}  // namespace qf
