// The rings page's right-hand side panel: the resizable host and what it holds.
#pragma once

#include "panels/panel_context.h"

namespace qf {

struct App;

// The side panel's and the filter toolbar's view of the application record.
PanelContext panel_context(App& app);

// Draws the side panel below `top` (pixels) with its content and returns its left edge in
// pixels, where the central panel ends.
float draw_side_panel(App& app, float top, double now);

}  // namespace qf
