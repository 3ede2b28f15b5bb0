/*
 * Draws the ring-colour choice as a column of radio rows and tells the caller whether one was
 * clicked. A row's index doubles as its Palette value, so the name table must keep the enum's
 * order. Each row first goes through pressable, which returns its state and rectangle, and is then
 * painted by hand inside that rectangle. Offsets are in points and scaled by ppp where they are
 * used.
 */
#include "chart/palette_popup.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <string>

#include "rings/palette.h"
#include "ui/pressable.h"
#include "ui/theme.h"

namespace qf {
namespace {

constexpr std::array<std::string_view, 9> DISPLAY_NAMES{"Rainbow", "Pastel", "Vivid",     "Ocean",     "Sunset",
                                                        "Space",   "Sci-Fi", "Cyberpunk", "Monochrome"};
// The palette's own positions 0, 0.2, 0.4 and 0.6 past its start at 0.58.
constexpr std::array<float, 4> SWATCH_POSITIONS{0.58f, 0.78f, 0.98f, 0.18f};
// Steps of 12.5 leave 2.5 points between swatches 10 wide; the last ends at 55.5, short of the
// name at 64.
constexpr std::array<float, 4> SWATCH_LEFT{8.0f, 20.5f, 33.0f, 45.5f};

}  // namespace

std::string_view palette_display_name(Palette palette) {
    const auto i = static_cast<std::size_t>(palette);
    // A value past the table, such as 9, gives the first name instead of reading out of bounds.
    return i < DISPLAY_NAMES.size() ? DISPLAY_NAMES[i] : DISPLAY_NAMES[0];
}

bool palette_popup(Palette& palette, ImFont* name_font, const ThemeColors& roles, float ppp) {
    bool clicked = false;
    // A click changes `palette` in mid-loop; comparing with this copy keeps a single row marked as
    // current for the whole frame.
    const Palette shown = palette;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    for (std::size_t i = 0; i < DISPLAY_NAMES.size(); ++i) {
        const auto row_palette = static_cast<Palette>(i);
        const bool current = row_palette == shown;
        // Every row asks for the same "row" id, so the index on the id stack is what tells them
        // apart.
        ImGui::PushID(static_cast<int>(i));
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        WidgetInfo info;
        info.role = WidgetRole::RadioButton;
        info.selected = current;
        info.label.assign(DISPLAY_NAMES[i]);
        const WidgetResponse row =
            pressable(window->GetID("row"), PALETTE_ROW_WIDTH * ppp, PALETTE_ROW_HEIGHT * ppp, std::move(info));
        if (row.clicked) {
            palette = row_palette;
            clicked = true;
        }
        if (row.visible) {
            const ImRect bb(row.min_x, row.min_y, row.max_x, row.max_y);
            const bool hovered = row.hovered;
            ImDrawList* draw = window->DrawList;
            const float radius = 6.0f * ppp;
            if (current) {
                draw->AddRectFilled(bb.Min, bb.Max, to_imgui(at_factor(ACCENT, 0.22f)), radius);
            } else if (hovered) {
                draw->AddRectFilled(bb.Min, bb.Max, to_imgui(roles.widget_hovered), radius);
            }
            const float mid_y = (bb.Min.y + bb.Max.y) / 2;
            const float half = 5.0f * ppp;
            for (std::size_t k = 0; k < SWATCH_POSITIONS.size(); ++k) {
                const float x = bb.Min.x + SWATCH_LEFT[k] * ppp;
                draw->AddRectFilled(ImVec2(x, mid_y - half), ImVec2(x + 2 * half, mid_y + half),
                                    to_imgui(palette_color(row_palette, SWATCH_POSITIONS[k])), 3.0f * ppp);
            }
            ImFont* font = name_font ? name_font : ImGui::GetFont();
            const float size = font->FontSize;
            const std::string_view name = DISPLAY_NAMES[i];
            // The end pointer is passed because a string_view promises no terminating zero.
            draw->AddText(font, size, ImVec2(bb.Min.x + 64.0f * ppp, mid_y - size / 2),
                          to_imgui(current ? ACCENT : roles.text), name.data(), name.data() + name.size());
        }
        ImGui::PopID();
    }
    ImGui::PopStyleVar();
    return clicked;
}

}  // namespace qf
