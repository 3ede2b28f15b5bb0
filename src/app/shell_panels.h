// The window's panels, placed each frame: the top bar across the full width and the central
// area below it; and the disconnected banner of a scan whose disk went away.
#pragma once

#include <string_view>

#include "ui/color32.h"
#include "ui/panels.h"

namespace qf {

struct App;

inline constexpr Color32 WARNING_AMBER = rgb(220, 140, 40);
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

// The amber notice above a scan whose disk went away: the warning sign, "disconnected.title"
// with the disk's name, the rescan button and "disconnected.body". True when the rescan
// button was clicked.
bool disconnected_banner(const App& app, std::string_view disk_name);

}  // namespace qf
