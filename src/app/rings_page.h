// The rings page: the shown scan's size tables brought up to date, then its central panel
// (the disconnected banner, the chart, the notice over the chart).
#pragma once

namespace qf {

struct App;
struct PanelRect;

// One frame of the page in `central` (the area below the top bar that the side panel leaves).
void draw_rings_page(App& app, const PanelRect& central, double now);

}  // namespace qf
