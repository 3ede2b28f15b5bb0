// The scan management's part of the application: the disk list, the open scans and every
// scan job in flight with the receiving end of its channel.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/disks.h"
#include "core/scan_record.h"
#include "core/scan_types.h"
#include "core/scan_workers.h"
#include "platform/channel.h"
#include "platform/clock.h"

namespace qf {

// The foreground scan, followed by the progress screen.
struct ScanJob {
    Receiver<ScanOutcome> receiver;
    MonoTime started;
    std::shared_ptr<ScanProgress> progress;
    std::optional<MonoTime> cancelled_at;
};

// A scan running behind the home screen; its card finds it by `target.root`.
struct BackgroundScan {
    ScanTarget target;
    Receiver<ScanOutcome> receiver;
    MonoTime started;
    std::shared_ptr<ScanProgress> progress;
    std::optional<MonoTime> cancelled_at;
};

// One line of the progress screen.
struct TargetRow {
    std::string name;
    std::optional<std::uint64_t> expected_bytes;
};

struct DiskListJob {
    Receiver<std::vector<DiskInfo>> receiver;
    double started = 0;  // GUI time
};

struct HomeState {
    std::vector<DiskInfo> disks;
    std::optional<DiskListJob> disk_list_job;
    std::vector<ScanRecord> scans;
    std::uint64_t next_scan_id = 1;
    std::optional<ScanJob> scan_job;
    std::string scan_label;
    std::vector<TargetRow> target_rows;
    std::vector<BackgroundScan> background_scans;
};

// A cancelled job is dropped once this long has passed without its outcome.
inline constexpr double CANCEL_GRACE_SECS = 2.0;

}  // namespace qf
