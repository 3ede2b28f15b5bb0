// The on/off switch of the settings window's yes/no rows.
#pragma once

#include <string_view>

#include "ui/color32.h"
#include "ui/widget_response.h"

namespace qf {

struct ThemeColors;

// Points of the switch: its size, the knob's size and its centre's inset from either end.
inline constexpr float TOGGLE_WIDTH = 34, TOGGLE_HEIGHT = 18, TOGGLE_KNOB = 12, TOGGLE_KNOB_INSET = 9;

// Where the parts of a switch lie, in pixels, with the track at (x, y) and the knob at eased
// position `t` (0 off, 1 on), at `ppp` pixels per point.
struct ToggleGeometry {
    float track_min_x, track_min_y, track_max_x, track_max_y, track_radius;
    float outline_inset, outline_width;  // the 1-point outline lies inside the track
    float knob_min_x, knob_min_y, knob_max_x, knob_max_y, knob_radius;
};
ToggleGeometry toggle_geometry(float x, float y, float t, float ppp);

struct ToggleColors {
    Color32 track_fill, track_outline, knob;
};
// On: the accent for the track, a white knob. Off: the theme's widget background and outline,
// the knob in the text colour at 65 %.
ToggleColors toggle_colors(bool on, const ThemeColors& theme);

// Draws the switch at the cursor, flips `on` when clicked or activated from the keyboard
// (`changed` is then set) and records it for accessibility as a switch named `label`, which
// is not drawn. `ppp`: pixels per point.
WidgetResponse toggle_switch(bool& on, std::string_view label, const ThemeColors& theme, float ppp);

}  // namespace qf
