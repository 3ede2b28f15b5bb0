// The rings page's right-hand side panel: the resizable host and what it holds.
#pragma once

namespace qf {

struct App;

// Draws the side panel below `top` (pixels) with its content and returns its left edge in
// pixels, where the central panel ends. The details, search and filter pages go inside when
// they land; until then the panel is empty.
float draw_side_panel(App& app, float top, double now);

}  // namespace qf
