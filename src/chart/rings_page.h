// The rings page: the shown scan's size tables brought up to date and its shortcuts, then its
// central panel (the disconnected banner, the filter row, the chart). The shell draws the
// side panel between the two and the notice over the chart, and applies what each asked.
#pragma once

#include "chart/chart_context.h"

namespace qf {

struct PanelRect;

// Before anything reads sizes this frame: the filtered sizes refreshed, then the page's
// shortcuts, which act on fresh sizes and never while a modal window is open.
ChartEffects rings_page_keys(ChartContext& ctx, bool modal_open, double now);

// One frame of the central panel in `area` (the part of the central area the side panel
// leaves); the effects name where the chart was drawn.
ChartEffects rings_page_central(ChartContext& ctx, const PanelRect& area, double now);

}  // namespace qf
