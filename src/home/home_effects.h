// What a scan-management step asks of the window afterwards. The home layer works on its
// own record and hands this back; the application applies it to the notice, the screen
// choice and the repaint schedule.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace qf {

struct HomeEffects {
    bool clear_notice = false;           // applied before `notice`
    std::optional<std::string> notice;   // replaces the notice when present
    bool leave_rings = false;            // a scan started: the home or progress screen shows
    std::optional<double> repaint_in;    // seconds until the next frame is needed
};

// `later` happened after what `into` holds: its notice wins, its clearing drops an earlier one.
inline void add_effects(HomeEffects& into, HomeEffects later) {
    if (later.clear_notice) {
        into.clear_notice = true;
        into.notice.reset();
    }
    if (later.notice) into.notice = std::move(later.notice);
    into.leave_rings = into.leave_rings || later.leave_rings;
    if (later.repaint_in) into.repaint_in = into.repaint_in ? std::min(*into.repaint_in, *later.repaint_in) : later.repaint_in;
}

}  // namespace qf
