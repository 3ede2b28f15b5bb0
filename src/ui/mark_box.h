// The list row of the side panel's lists and the duplicate finder's groups: a colour mark, the
// item's name, its share and its size, tinted when selected, hovered or queued for cleanup.
#pragma once

#include <cstdint>
#include <string>

#include "ui/color32.h"
#include "ui/widget_response.h"

namespace qf {

struct ThemeColors;

inline constexpr float ROW_HEIGHT = 26;  // points

struct MarkBoxItem {
    std::string name;  // display name (any bytes: shown without control characters)
    std::uint64_t size = 0;
    std::uint64_t total = 0;
    Color32 color;
    bool selected = false;
    bool queued = false;  // in the cleanup queue, or inside an item that is
    bool is_folder = false;
};

// Where the parts of a row go, in pixels. Inputs: the row's rectangle, pixels per point, and
// the measured widths (at 12 points) of this row's size and share texts and of the column
// samples "888 MB" and "88.8%".
struct MarkBoxLayout {
    float mark_min_x, mark_min_y, mark_max_x, mark_max_y;  // snapped to whole pixels
    float right;        // the right margin R: the row's right edge less 8 points
    float size_right;   // the size text ends here (R - 12 points)
    float size_left;
    float share_right;
    float share_left;
    float name_left;
    float name_width;   // room for the name, never below 0
};
MarkBoxLayout mark_box_layout(float min_x, float min_y, float max_x, float max_y, float ppp, float size_width,
                              float share_width, float size_sample_width, float share_sample_width);

struct MarkBoxColors {
    Color32 background;  // transparent when the row is neither selected nor hovered
    Color32 name, size, share, mark;
};
// The row's colours in the current theme; `hovered` matters only for a row that is not selected.
MarkBoxColors mark_box_colors(const MarkBoxItem& item, bool hovered, const ThemeColors& theme);

// Draws the row at the cursor across the available width; senses click, drag and keyboard
// focus; records the row for accessibility. The caller pushes a numeric ID per row
// (ImGui::PushID(int)) so rows with equal names stay apart. `ppp`: pixels per point.
WidgetResponse mark_box(const MarkBoxItem& item, const ThemeColors& theme, float ppp);

}  // namespace qf
