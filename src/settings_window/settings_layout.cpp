/*
 * Arranges a settings row: the widgets take their space from the right edge, and label and hint
 * get what remains on the left. setting_row therefore runs the widget callback first, reads from
 * the RowArea how far it got, and only then draws the text and reserves the row's final height.
 * Text is painted straight onto the draw list, followed by an empty item that makes the layout
 * advance.
 */
#include "settings_window/settings_layout.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "ui/screen_text.h"
#include "ui/theme.h"
#include "ui/ui_state.h"

namespace qf {

// With right at 400 and a spacing of 8, a widget 52 wide starts at 348 and leaves right at 340 for
// the next one. Nothing stops at the row's left edge, so callers must keep the widths within the
// row.
void RowArea::place(float w, float h) {
    right -= w;
    ImGui::SetCursorScreenPos(ImVec2(right, top + (height - h) / 2));
    right -= spacing;
}

// A null font means the current one, and a negative width counts as 0. The text starts at the
// cursor, and the item after it is size_px high.
void sized_text(ImFont* font, float size_px, std::string_view text, unsigned color, float max_width) {
    if (!font) font = ImGui::GetFont();
    const std::string shown = fit_screen_text(*font, size_px, text, std::max(0.0f, max_width));
    const ImVec2 size = font->CalcTextSizeA(size_px, FLT_MAX, 0, shown.data(), shown.data() + shown.size());
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddText(font, size_px, at, color, shown.data(), shown.data() + shown.size());
    ImGui::Dummy(ImVec2(size.x, size_px));
}

void settings_section(const SettingsLook& look, std::string_view title) {
    const ImVec2 start = ImGui::GetCursorScreenPos();
    ImFont* font = look.ui.fonts.body;
    const float title_px = look.points(SECTION_TITLE_POINTS);
    const float row_h = std::max(title_px, look.points(7));
    const float mark = look.points(7);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 mark_min(start.x, start.y + (row_h - mark) / 2);
    draw->AddRectFilled(mark_min, ImVec2(mark_min.x + mark, mark_min.y + mark), to_imgui(ACCENT), look.points(2));
    ImGui::SetCursorScreenPos(ImVec2(start.x + mark + ImGui::GetStyle().ItemSpacing.x, start.y + (row_h - title_px) / 2));
    sized_text(font, title_px, title, to_imgui(look.ui.theme.text_strong), ImGui::GetContentRegionAvail().x);
    // sized_text has moved the cursor, so the section's height is reserved again from its start.
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(ImVec2(mark, row_h));
}

// Returns the cursor's y below the last text, item spacing included, from which setting_row
// derives the row's height.
float setting_row_label(const SettingsLook& look, float left, float right, float top, std::string_view label,
                        std::string_view hint) {
    const bool has_hint = !hint.empty();
    ImGui::SetCursorScreenPos(ImVec2(left, top + look.points(has_hint ? 4 : 8)));
    ImFont* label_font = look.ui.fonts.button ? look.ui.fonts.button : ImGui::GetFont();
    sized_text(label_font, look.points(ROW_LABEL_POINTS), label, to_imgui(look.ui.theme.text), right - left);
    if (has_hint) {
        // The hint wraps rather than lose its end: it is the only place that says what the
        // setting does.
        ImGui::SetCursorScreenPos(ImVec2(left, ImGui::GetCursorScreenPos().y));
        ImFont* small = look.ui.fonts.small ? look.ui.fonts.small : ImGui::GetFont();
        const std::string shown = screen_text(hint);
        // Dear ImGui wraps only for a width above 0, so the minimum of 1 keeps wrapping on in a
        // row without space. Measuring and drawing must use the same width, or the reserved height
        // would not match the text.
        const float width = std::max(1.0f, right - left);
        const ImVec2 size = small->CalcTextSizeA(small->FontSize, FLT_MAX, width, shown.data(), shown.data() + shown.size());
        ImGui::GetWindowDrawList()->AddText(small, small->FontSize, ImGui::GetCursorScreenPos(),
                                            to_imgui(look.ui.theme.text_weak), shown.data(), shown.data() + shown.size(),
                                            width);
        ImGui::Dummy(size);
    }
    return ImGui::GetCursorScreenPos().y;
}

void setting_row(const SettingsLook& look, std::string_view label, std::string_view hint,
                 const std::function<void(RowArea&)>& widget) {
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    const float min_h = look.points(hint.empty() ? ROW_MIN_POINTS : ROW_MIN_POINTS_HINT);
    // Widgets are centred in this first height; a row that grows for its hint leaves them where
    // they are.
    RowArea area{start.x, start.x + width, start.y, std::max(min_h, ImGui::GetFrameHeight()),
                 ImGui::GetStyle().ItemSpacing.x};
    widget(area);
    // place has already taken off the spacing, so adding it back ends the text 8 points left of
    // the leftmost widget.
    const float bottom = setting_row_label(look, start.x, area.right - look.points(8) + area.spacing, start.y, label, hint);
    ImGui::SetCursorScreenPos(start);
    // A wrapped hint makes the row taller.
    ImGui::Dummy(ImVec2(width, std::max(area.height, bottom + look.points(4) - start.y)));
}

}  // namespace qf
