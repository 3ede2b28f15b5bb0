// The chart area as one interactive item: what the pointer did on it this frame.
#pragma once

#include <optional>

#include "rings/sunburst_geometry.h"
#include "ui/widget_info.h"

namespace qf {

struct ChartResponse {
    bool hovered = false;
    bool clicked = false;            // primary release on the chart without a drag
    bool secondary_clicked = false;  // secondary release on the chart
    bool dragging = false;           // primary button held and moved past the drag threshold
    std::optional<Point2> pointer;   // the pointer, when the window knows where it is
};

// Claims `rect` (corners rounded to 1/32 pixel, so a fractional panel edge does not make the
// item jitter between frames) as the chart item of the current window, with the window's
// next automatic id. The chart's drag source reads it as ImGui's last item, so nothing else
// may be submitted between this call and the drag-and-drop source.
// `label` is the chart's accessibility entry.
ChartResponse chart_interaction(ChartRect rect, WidgetInfo label);

}  // namespace qf
