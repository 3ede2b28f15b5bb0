// The look shared by every section of the settings window: a section's title row with its
// small accent square, and the settings row (label and optional dimmed hint on the left, the
// row's widgets on the right, laid out from the right edge leftwards).
#pragma once

#include <functional>
#include <string_view>

#include "ui/points.h"

struct ImFont;

namespace qf {

struct UiState;

// What every row and widget of the window draws with this frame.
struct SettingsLook {
    const UiState& ui;
    float ppp;  // pixels per point
    float points(float p) const { return points_to_pixels(p, ppp); }
};

inline constexpr float ROW_MIN_POINTS_HINT = 44, ROW_MIN_POINTS = 34;
inline constexpr float ROW_LABEL_POINTS = 13, SECTION_TITLE_POINTS = 13.5f;

// The right-hand part of a row, filled from its right edge: each widget takes its width there
// and is centred on the row's middle; the next one goes to its left.
struct RowArea {
    float left = 0, right = 0, top = 0, height = 0;
    float spacing = 0;  // between widgets
    // Moves the cursor to where a widget of `w` x `h` pixels goes and takes its place.
    void place(float w, float h);
    // Adds empty space (pixels) to the left of the last widget.
    void space(float w) { right -= w; }
};

// The section's title row: the 7 x 7-point accent square and the title in the strong colour.
void settings_section(const SettingsLook& look, std::string_view title);

// One row of a section's card. `widget` draws the row's widgets into the area (rightmost
// first); the label column fills what they leave, 8 points from the last one.
void setting_row(const SettingsLook& look, std::string_view label, std::string_view hint,
                 const std::function<void(RowArea&)>& widget);

// The label column between `left` and `right` (pixels) of a row starting at `top`: 4 points
// of space above the label with a hint, 8 without; the hint in the small style, dimmed, wrapped
// to the column. Returns where the column's text ends (pixels).
float setting_row_label(const SettingsLook& look, float left, float right, float top, std::string_view label,
                        std::string_view hint);

// Text at `points` in `font` at the cursor as one item, cut with "…" to `max_width` pixels.
void sized_text(ImFont* font, float size_px, std::string_view text, unsigned color, float max_width);

}  // namespace qf
