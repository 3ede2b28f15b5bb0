// The top bar: the header row on every screen (the wordmark and tagline on the home and
// progress screens; the way back to the disks and the breadcrumb on the rings page) with the
// theme and ring-colour buttons at its right edge.
#pragma once

namespace qf {

struct App;

inline constexpr float HEADER_ROW_POINTS = 34.0f;

// Inside the top panel: the header row (and, once updates are offered there, their banner).
void top_panel(App& app, double now);

// The header row's contents; may leave the rings page or zoom to a crumb.
void header_bar(App& app, double now);

// The icon buttons, laid out leftwards from `right_x` (pixels) on the current row.
void top_bar_buttons(App& app, float right_x);

}  // namespace qf
