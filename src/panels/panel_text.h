// Text pieces of the side panel at the sizes the panel uses, placed at the cursor as items.
#pragma once

#include <string_view>

#include "ui/color32.h"

struct ImFont;

namespace qf {

// Width and height of `text` in `font` at `px` pixels.
float text_width_px(ImFont* font, float px, std::string_view text);

// Draws `text` (already screen text) at the cursor at `points` and advances past it; cut to
// `max_width` pixels with "…" when wider.
void sized_label(ImFont* font, float points, float ppp, Color32 color, std::string_view text,
                 float max_width = 1e30f);

// Vertical space of `points` inside a vertical layout.
void space_points(float points, float ppp);

}  // namespace qf
