// A soft shadow under a rounded box, approximated by translucent rounded rectangles that each
// reach a little further out: Dear ImGui has no blur.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/color32.h"

namespace qf {

// One translucent rounded rectangle of a shadow, in pixels.
struct ShadowLayer {
    float min_x, min_y, max_x, max_y, radius;
    Color32 color;
};

struct ShadowShape {
    float offset_y = 0;  // pixels down
    float blur = 0;      // pixels over which the shadow fades out
    float radius = 0;    // the box's corner radius
    std::uint8_t alpha = 0;  // black at this alpha where all layers overlap
};

// The layers under the box (min_x, min_y)-(max_x, max_y), innermost first; no spread.
std::vector<ShadowLayer> box_shadow(float min_x, float min_y, float max_x, float max_y, ShadowShape shape);

}  // namespace qf
