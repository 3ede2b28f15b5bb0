// The chart's three round buttons: back and up at its top left, refresh from here at its top
// right. A click only fills the rings view's action slots; the view carries them out at the
// end of its frame with its other actions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qf {

struct ChartContext;
struct PanelRect;

struct NavActions {
    bool back = false;
    bool up = false;
    std::optional<std::uint32_t> rescan_target;
};

// Whether each button can act now.
struct NavAvailability {
    bool back = false;
    bool up = false;
    bool refresh = false;
};
NavAvailability nav_availability(const ChartContext& c, bool rescan_running);

// The hover text of each button: what it does with its shortcut, or why it cannot act.
struct NavHints {
    std::string back, up, refresh;
};
NavHints nav_hints(const NavAvailability& available);

// Draws the buttons over `chart` (pixels), each in a small window of its own above the
// chart so that the chart does not take their hover. `rescan_running`: a folder rescan is in
// flight (refresh is dimmed).
void nav_buttons(ChartContext& c, const PanelRect& chart, bool rescan_running, NavActions& actions);

}  // namespace qf
