// The top bar: the header row on every screen (the wordmark and tagline on the home and
// progress screens; the way back to the disks and the breadcrumb on the rings page) with the
// theme and ring-colour buttons at its right edge.
#pragma once

#include "chart/chart_context.h"

namespace qf {

inline constexpr float HEADER_ROW_POINTS = 34.0f;

// The header row's contents; may leave the rings page or zoom to a crumb. The settings, theme
// and palette buttons come back as effects.
ChartEffects header_bar(ChartContext& c, double now);

// The icon buttons, laid out leftwards from `right_x` (pixels) on the current row.
void top_bar_buttons(ChartContext& c, float right_x, ChartEffects& fx);

}  // namespace qf
