// Sizes are given in points; on X11 Dear ImGui works in pixels. Every length in points becomes
// pixels here, at the scale the window draws at (app.ui.pixels_per_point).
#pragma once

#include <cmath>

namespace qf {

// A length in points as pixels at `pixels_per_point`; `snapped` rounds to whole pixels for
// crisp lines and edges.
inline float points_to_pixels(float points, float pixels_per_point, bool snapped = false) {
    const float px = points * pixels_per_point;
    return snapped ? std::round(px) : px;
}

}  // namespace qf
