// The full-window hint shown while something is dragged over the window: "Drop folders to
// scan" over the dimmed window inside an accent outline.
#pragma once

#include <string_view>

#include "ui/color32.h"

namespace qf {

struct ThemeColors;

// The outline's colour: the accent at 80 % opacity.
inline constexpr Color32 DROP_OUTLINE = {204, 62, 72, 204};

struct DropOverlayGeometry {
    float outline_min_x, outline_min_y, outline_max_x, outline_max_y;  // the area less 12 points
    float outline_radius, outline_width;                               // 14 and 2 points
    float text_size;                                                   // 22 points
};
DropOverlayGeometry drop_overlay_geometry(float min_x, float min_y, float max_x, float max_y, float ppp);

// The fill: the theme's panel background with every premultiplied channel at 88 %.
Color32 drop_overlay_fill(Color32 panel_background);

// Paints the hint over the whole display on ImGui's foreground layer, above every window and
// modal layer, with `text` (the caller's translated "drop.overlay") centred in the theme's
// text colour. `ppp`: pixels per point.
void paint_drop_overlay(std::string_view text, const ThemeColors& theme, float ppp);

}  // namespace qf
