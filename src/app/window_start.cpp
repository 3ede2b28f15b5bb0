#include "app/window_start.h"

#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "app/command_line_folders.h"
#include "platform/session_bus.h"

namespace qf {
namespace {

// Starts every parallel worker's thread and returns once they all run (or after 20 ms). The
// pool starts its threads one by one as work comes; were the scan to ask for them once the GL
// driver's loading had begun, they would start only after it, 100 to 300 ms later, and the scan
// would run on one thread until then.
void start_worker_threads() {
    const int slots = tbb::this_task_arena::max_concurrency();
    std::atomic<int> running{0};
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    tbb::parallel_for(
        0, slots,
        [&](int) {
            running.fetch_add(1);
            while (running.load() < slots && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
        },
        tbb::simple_partitioner{});
}

}  // namespace

WindowStart begin_window_start(const std::vector<std::string>& args, const RepaintHandle& repaint,
                               bool scan_folders) {
    WindowStart start;
    // First, while this is the only thread: it changes the environment.
    start.bus_marked = mark_session_bus_absent();
    if (!scan_folders) return start;
    std::vector<ScanTarget> targets = collect_scan_targets(existing_dir_args(args));
    if (targets.empty()) return start;
    // The scan has every processor while the window starts: holding two back for the window
    // made a large folder's chart come later and a small one's no sooner, as the window's start
    // waits on the library loader and the display server more than on a processor.
    start_worker_threads();
    start.early_scans = start_early_scans(targets, repaint);
    return start;
}

void end_window_start(WindowStart& start) {
    if (std::exchange(start.bus_marked, false)) clear_session_bus_mark();
}

}  // namespace qf
