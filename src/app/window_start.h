// What the window mode starts before its window exists, so that the window's start and the
// scan of the command line's folders overlap.
#pragma once

#include <string>
#include <vector>

#include "home/scan_jobs.h"

namespace qf {

struct WindowStart {
    std::vector<EarlyScan> early_scans;
    // The session bus address set until the window has started (mark_session_bus_absent).
    bool bus_marked = false;
};

// Spares SDL's start a futile search for a session bus (mark_session_bus_absent) and starts a
// scanner for each folder among `args` unless `scan_folders` is false. The parallel workers'
// threads have all started on return: the window's start then loads the GL driver
// (preload_gl_driver), which holds the system's library loader for its whole length, and no
// thread can start meanwhile.
WindowStart begin_window_start(const std::vector<std::string>& args, const RepaintHandle& repaint,
                               bool scan_folders = true);

// Gives the environment its own session bus address again: called once the first frame has
// been drawn.
void end_window_start(WindowStart& start);

}  // namespace qf
