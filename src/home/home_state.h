// The scan management's part of the application: the disk list, the open scans and every
// scan job in flight with the receiving end of its channel.
#pragma once

#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/disks.h"
#include "core/scan_lookup.h"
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

// A scan's preview ring: the largest items directly under one node, as fractions of a total.
struct PreviewSegment {
    std::string label;
    std::optional<std::uint32_t> folder_node;  // a root or folder node: a click opens it
    std::uint64_t size = 0;
    float start = 0;  // fractions of the circle from 12 o'clock, clockwise
    float end = 0;
    std::uint32_t color = 0;  // premultiplied RGBA bytes, as Color32 packs them
    bool is_node = false;     // one root, folder or file node
};

struct PreviewRing {
    std::vector<PreviewSegment> segments;
    std::uint64_t total = 1;  // what the fractions are relative to; never 0
};

// One cached preview. It is valid while its scan keeps the same tree and generation and the
// palette is unchanged; only the ring is kept, never a per-node table.
struct PreviewEntry {
    std::uint64_t scan_id = 0;
    const ScanTree* tree = nullptr;  // compared only
    std::uint64_t generation = 0;
    std::uint32_t node = 0;
    std::uint64_t capacity = 0;
    std::uint8_t palette = 255;
    std::uint32_t lump = 0;  // the files-grouping setting it was built with
    PreviewRing ring;
};

// How each recent folder is covered by the open scans, worked out again only when the recent
// folders or the open scans change (the key below), not on every frame.
struct FolderMatchCache {
    std::vector<std::filesystem::path> folders;                    // the recent folders they were found for
    std::vector<std::pair<std::uint64_t, const ScanTree*>> scans;  // the open scans they were found in
    std::vector<std::optional<ScanMatch>> matches;                 // one per folder
};

// The bytes of one scan's queue without what was moved to the Trash since, worked out again
// only when the queue, the tree or its marks change.
struct QueuedBytes {
    std::uint64_t scan_id = 0;
    const ScanTree* tree = nullptr;  // compared only
    std::uint64_t generation = 0;
    std::vector<std::uint32_t> queue;
    std::uint64_t bytes = 0;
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

    // The home and progress screens.
    double last_disk_listing = 0;        // GUI time of the last listing the home screen started
    std::uint64_t stall_count = 0;       // files + folders of the foreground scan as last seen
    double stall_since = 0;              // GUI time `stall_count` last changed
    std::vector<std::filesystem::path> ticked_folders;
    std::vector<PreviewEntry> preview_cache;
    FolderMatchCache folder_matches;
    std::vector<QueuedBytes> queued_bytes;  // one per open scan with a queue
    // The system folder picker while it is open; it answers with the chosen folders (none
    // when cancelled) or an error text when no picker could be run.
    std::optional<Receiver<std::expected<std::vector<std::filesystem::path>, std::string>>> folder_picker;
    // The stored recent folders being checked off the UI thread; the answer names those that
    // no longer exist.
    std::optional<Receiver<std::vector<std::filesystem::path>>> recent_check;
};

// A cancelled job is dropped once this long has passed without its outcome.
inline constexpr double CANCEL_GRACE_SECS = 2.0;

// The longest a disk scan request waits for a fresh listing; the wait is checked this often.
inline constexpr double PENDING_SCAN_MAX_WAIT_SECS = 3.0;
inline constexpr double PENDING_SCAN_POLL_SECS = 0.2;

}  // namespace qf
