#include "app/window_start.h"

#include <tbb/global_control.h>

#include <thread>
#include <utility>

#include "app/command_line_folders.h"
#include "platform/session_bus.h"

namespace qf {

WindowStart begin_window_start(const std::vector<std::string>& args, const RepaintHandle& repaint,
                               bool scan_folders) {
    WindowStart start;
    // First, while this is the only thread: it changes the environment.
    start.bus_marked = mark_session_bus_absent();
    // The scan keeps most processors (it waits on the system more than it computes); the two
    // left are the window's thread's and the display server's.
    const unsigned processors = std::thread::hardware_concurrency();
    const std::size_t workers = processors > 4 ? processors - 2 : 2;
    start.worker_limit =
        std::make_shared<tbb::global_control>(tbb::global_control::max_allowed_parallelism, workers);
    if (scan_folders) start.early_scans = start_early_scans(collect_scan_targets(existing_dir_args(args)), repaint);
    return start;
}

void end_window_start(WindowStart& start) {
    start.worker_limit.reset();
    if (std::exchange(start.bus_marked, false)) clear_session_bus_mark();
}

}  // namespace qf
