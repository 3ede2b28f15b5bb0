// The window's panels, placed each frame: the top bar across the full width and the central
// area below it.
#pragma once

#include "ui/color32.h"
#include "ui/panels.h"

namespace qf {

struct App;

// The header row with a margin of 6 points above and below.
inline constexpr float TOP_BAR_POINTS = 46.0f;

// The top bar's and the central area's rectangles for a display of `width` x `height` pixels;
// the top bar grows by `banner_height` pixels while the update banner shows under its row.
struct ShellLayout {
    PanelRect top;
    PanelRect central;
};
ShellLayout shell_layout(float width, float height, float pixels_per_point, float banner_height = 0);

// Both panels and what they hold today.
void draw_shell_panels(App& app, double now);

}  // namespace qf
