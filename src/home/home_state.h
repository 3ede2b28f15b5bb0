// The scan management's part of the application: the disk list, the open scans and every
// scan job in flight with the receiving end of its channel.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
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

// One queued folder rescan. It names its scan by id: positions in `scans` change.
struct RescanRequest {
    std::filesystem::path path;
    std::string name;           // shown in the rescan notices
    std::uint64_t scan_id = 0;
    bool add_missing = false;   // a silent refresh after a put-back: the item may be missing
};

// The folder rescan in flight. Its outcome counts only while the scan still holds `tree`.
struct RescanInFlight {
    Receiver<RescanOutcome> receiver;
    std::string name;
    RescanRequest request;
    std::vector<std::uint8_t> flags_at_start;  // the scan's removed marks when it started
    std::shared_ptr<const ScanTree> tree;
};

// A disk scan waiting for a fresh disk listing, so it starts with the disk's current figures.
struct PendingScan {
    ScanTarget target;
    std::string label;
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
    std::deque<RescanRequest> rescan_queue;
    std::optional<RescanInFlight> rescan_job;
    std::vector<PendingScan> pending_scans;
    double pending_since = 0;  // GUI time the first waiting request was queued
};

// A cancelled job is dropped once this long has passed without its outcome.
inline constexpr double CANCEL_GRACE_SECS = 2.0;

// The longest a disk scan request waits for a fresh listing; the wait is checked this often.
inline constexpr double PENDING_SCAN_MAX_WAIT_SECS = 3.0;
inline constexpr double PENDING_SCAN_POLL_SECS = 0.2;

}  // namespace qf
