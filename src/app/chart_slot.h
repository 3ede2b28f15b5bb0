// The rings page and the top bar in the shell: their context built from the application
// record, and what they asked for applied to it.
#pragma once

#include "chart/chart_context.h"

namespace qf {

struct App;
struct PanelRect;

// The page's and the top bar's view of the application record for this frame.
ChartContext chart_context(App& app);

// Carries out what the page or the top bar asked for: the cleanup queue and undo, a rescan,
// the desktop's handlers, the settings window, the theme and the ring colours.
void apply_chart_effects(App& app, const ChartEffects& fx, double now);

// One frame of the rings page in `central` (the area below the top bar): the page's keys, the
// side panel, the central panel, then the notice over the chart.
void draw_rings_page(App& app, const PanelRect& central, double now);

// Inside the top panel: the header row and, while one is offered, the update banner under it.
void top_panel(App& app, double now);

}  // namespace qf
