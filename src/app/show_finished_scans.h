// The rings page following the scans that finished this frame.
#pragma once

namespace qf {

struct App;
struct ReceivedScans;

// A record on screen that a newer scan of its root replaced is shown anew (from its root), so
// the page never goes blank; a record replaced while the home screen shows is just no longer
// current. Then the result of a single-result foreground scan is shown; a whole rescan the
// user asked for gets its focus, selection and back history again.
void show_finished_scans(App& app, const ReceivedScans& received, double now);

}  // namespace qf
