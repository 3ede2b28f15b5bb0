// Messages of the workers, one non-blocking receive per channel and frame.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace qf {

struct App;

// Background scans, then the foreground scan: finished roots become open scans, errors and
// disconnected disks become the notice, a cancelled job is dropped 2 s after its cancel, and
// a job whose thread ended without sending is a failed scan (dropped, with a notice).
// What the view must follow: the scan a single-result foreground scan asks to show, and every
// index whose record was replaced in place (a view showing it shows the new record).
struct ReceivedScans {
    std::optional<std::size_t> show;
    std::vector<std::size_t> replaced;
};
ReceivedScans receive_scan_results(App& app);

}  // namespace qf
