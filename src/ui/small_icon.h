// The little kind glyphs of list rows, drawn from shapes at any scale.
#pragma once

#include <cstdint>

#include "ui/color32.h"

struct ImDrawList;

namespace qf {

enum class SmallIcon : std::uint8_t { Folder = 0, Page = 1, TwoPages = 2, RingWithDot = 3 };

// Draws `kind` centred on (x, y) in `color`; sizes are points times `ppp`. Outlines lie
// inside their rectangles.
void paint_small_icon(ImDrawList* draw, float x, float y, SmallIcon kind, Color32 color, float ppp);

}  // namespace qf
