// The disk listing on its "disk-list" thread.
#pragma once

namespace qf {

struct HomeState;
struct RepaintHandle;

// Starts a listing unless one is in flight; `now` is the GUI time it started. A thread that
// cannot start is given up.
void refresh_disk_list(HomeState& home, const RepaintHandle& repaint, double now);

}  // namespace qf
