// The chart of the rings page: the sunburst of the shown scan in the space the central panel
// leaves, its animations, and what pointer input on it asks for.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "chart/chart_context.h"
#include "core/size_view.h"

namespace qf {

struct ScanTree;

// One frame of the chart in `area` (pixels) at GUI time `now`: keeps the cached layout, runs
// the zoom, raise and grow-in animations (asking for frames only while one moves), paints the
// chart, and carries out this frame's clicks after painting (up, zoom, select, back); what
// reaches beyond the view (queue, rescan, reveal, the cleanup panel's requests) comes back.
ChartEffects rings_view(ChartContext& c, const PanelRect& area, double now);

// What assistive technology hears for the chart: the focus's name and unfiltered size, and
// the selection's when it is another node.
std::string chart_label(const ScanTree& tree, SizeView total_sizes, std::uint32_t focus,
                        std::optional<std::uint32_t> selection);

}  // namespace qf
