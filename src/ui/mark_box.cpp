/*
 * Draws one list row and returns what the pointer and keyboard did to it. mark_box reserves the
 * row through pressable, gets its tints from mark_box_colors and its positions from
 * mark_box_layout, then paints the background, mark, chevron, size, share and name. The layout and
 * colour functions take their whole input as arguments, so the text widths must be measured first,
 * in pixels and with the font that will draw them.
 */
#include "ui/mark_box.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "settings/format.h"
#include "ui/pressable.h"
#include "ui/screen_text.h"
#include "ui/theme.h"
#include "ui/widget_info.h"

namespace qf {
namespace {

constexpr float TEXT_SIZE = 12, NAME_SIZE = 13, CHEVRON_SIZE = 15;  // points
constexpr std::string_view CHEVRON = "\xE2\x80\xBA";                 // U+203A

// The huge maximum width and the wrap width of 0 keep the text on one line at full length. The end
// pointer is passed because a string_view need not end in a NUL.
float text_width(ImFont* font, float size, std::string_view text) {
    return font->CalcTextSizeA(size, 1e30f, 0.0f, text.data(), text.data() + text.size()).x;
}

void draw_text(ImDrawList* draw, ImFont* font, float size, float x, float center_y, Color32 color,
               std::string_view text) {
    const ImVec2 at(std::round(x), std::round(center_y - size / 2));
    draw->AddText(font, size, at, to_imgui(color), text.data(), text.data() + text.size());
}

}  // namespace

// Works leftwards from the right edge, and the name gets what is left. At ppp 1, for a row from 0
// to 300 with widths 40 and 30 and samples 44 and 34: right is 292, the size spans 240 to 280, the
// share 192 to 222, and the name starts at 27 with 149 pixels of room.
MarkBoxLayout mark_box_layout(float min_x, float min_y, float max_x, float max_y, float ppp, float size_width,
                              float share_width, float size_sample_width, float share_sample_width) {
    MarkBoxLayout l{};
    const float cy = (min_y + max_y) / 2;
    l.mark_min_x = std::round(min_x + 8 * ppp);
    l.mark_max_x = std::round(min_x + 18 * ppp);
    l.mark_min_y = std::round(cy - 5 * ppp);
    l.mark_max_y = std::round(cy + 5 * ppp);
    l.right = max_x - 8 * ppp;
    l.size_right = l.right - 12 * ppp;
    l.size_left = l.size_right - size_width;
    // The share column is placed from the sample width, at least 46 points, so shares line up
    // across rows whose sizes differ in length. A size wider than that pushes its own row's share
    // left instead of running into it.
    l.share_right = std::min(l.right - 12 * ppp - std::max(size_sample_width, 46 * ppp), l.size_left) - 12 * ppp;
    l.share_left = l.share_right - share_width;
    l.name_left = l.mark_max_x + 9 * ppp;
    const float name_end = std::min(l.share_right - share_sample_width, l.share_left) - 12 * ppp;
    // In a narrow row the name's end falls left of its start; the clamp turns that into no room
    // instead of a negative width.
    l.name_width = std::max(0.0f, name_end - l.name_left);
    return l;
}

MarkBoxColors mark_box_colors(const MarkBoxItem& item, bool hovered, const ThemeColors& theme) {
    MarkBoxColors c{};
    // The order sets the precedence: queued hides the selected tint, and selected hides the hover
    // tint.
    if (item.queued)
        c.background = Color32{48, 14, 14, 56};
    else if (item.selected)
        c.background = at_opacity(theme.selection, theme.dark ? 35 : 22);
    else if (hovered)
        c.background = at_opacity(theme.widget_hovered, theme.dark ? 90 : 70);
    else
        c.background = TRANSPARENT;
    if (item.queued) {
        c.name = c.size = theme.dark ? rgb(248, 135, 135) : rgb(180, 32, 32);
    } else {
        c.name = theme.text;
        c.size = theme.text_strong;
    }
    c.share = theme.text_weak;
    c.mark = item.queued ? Color32{165, 47, 47, 191} : item.color;
    return c;
}

WidgetResponse mark_box(const MarkBoxItem& item, const ThemeColors& theme, float ppp) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImGuiID id = window->GetID("mark_box");
    const float width = std::max(0.0f, ImGui::GetContentRegionAvail().x);
    const WidgetResponse response = pressable(
        id, width, ROW_HEIGHT * ppp, mark_box_widget_info(screen_text(item.name), item.size, item.total, item.selected));
    // A row out of view skips the measuring and painting, but its response still reaches the
    // caller.
    if (!response.visible) return response;
    const ImRect bb(response.min_x, response.min_y, response.max_x, response.max_y);

    const MarkBoxColors colors = mark_box_colors(item, response.hovered, theme);
    ImDrawList* draw = window->DrawList;
    if (colors.background.a != 0) draw->AddRectFilled(bb.Min, bb.Max, to_imgui(colors.background), 6 * ppp);

    ImFont* font = ImGui::GetFont();
    const float small = TEXT_SIZE * ppp;
    const std::string size_text = format_size(item.size);
    const std::string share_text = format_percent(item.size, item.total);
    const MarkBoxLayout l =
        mark_box_layout(bb.Min.x, bb.Min.y, bb.Max.x, bb.Max.y, ppp, text_width(font, small, size_text),
                        text_width(font, small, share_text), text_width(font, small, "888 MB"),
                        text_width(font, small, "88.8%"));
    const float cy = (bb.Min.y + bb.Max.y) / 2;
    draw->AddRectFilled(ImVec2(l.mark_min_x, l.mark_min_y), ImVec2(l.mark_max_x, l.mark_max_y),
                        to_imgui(colors.mark), 3 * ppp);
    // The chevron ends at the right margin, in the 12-point gap kept free right of the size, so
    // folder and file sizes stay aligned.
    if (item.is_folder) {
        const float chevron = CHEVRON_SIZE * ppp;
        draw_text(draw, font, chevron, l.right - text_width(font, chevron, CHEVRON), cy - 1 * ppp,
                  at_opacity(theme.text_weak, 80), CHEVRON);
    }
    draw_text(draw, font, small, l.size_left, cy, colors.size, size_text);
    draw_text(draw, font, small, l.share_left, cy, colors.share, share_text);
    const float name_size = NAME_SIZE * ppp;
    const std::string name = fit_text(*font, name_size, screen_text(item.name), l.name_width);
    if (!name.empty()) draw_text(draw, font, name_size, l.name_left, cy, colors.name, name);
    return response;
}

}  // namespace qf
