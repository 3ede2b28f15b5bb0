// The disk listing on its "disk-list" thread.
#pragma once

namespace qf {

struct App;

// Starts a listing unless one is in flight; `now` is the GUI time it started. A thread that
// cannot start is given up.
void refresh_disk_list(App& app, double now);

}  // namespace qf
