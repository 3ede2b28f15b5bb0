// The three long jobs that never run on the user-interface thread: scanning targets,
// re-reading one folder or file of an open scan, and listing the disks. Each body runs on a
// detached thread of its own, sends exactly one message and then asks for a repaint.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/disks.h"
#include "core/scan_types.h"
#include "core/tree.h"
#include "platform/channel.h"
#include "platform/repaint.h"

namespace qf {

struct ScanResult {
    ScanTarget target;
    ScanTree tree;  // `disconnected` says whether the disk went away during the scan
};

// Why nothing was scanned. A folder that no longer exists (a folder scanned, not a disk, whose
// path is missing while the folder above it is there) is told apart from a root that does not
// open, which may be a disk that is not connected: the text words only the latter (empty when
// every failed root is gone); the receiver words the gone ones and closes their scans.
struct ScanFailure {
    std::string text;
    std::vector<std::filesystem::path> gone_roots;
};

// The results of the roots scanned to the end, in target order; or, when nothing was scanned
// and some root could not be opened, why.
using ScanOutcome = std::expected<std::vector<ScanResult>, ScanFailure>;

// Why a folder rescan gave no tree. The worker tells, so the receiver touches no file: a disk
// that went away may block whoever asks it.
enum class RescanFailure : std::uint8_t {
    DiskGone,  // the scan's root no longer opens, for a reason other than a refused permission
    Failed,    // the item could not be read again (gone, unreadable) or has no place in the tree
};

// The whole scan's new tree. `gone` when the item no longer exists on disk: the tree then
// lacks it, and the folders above it are smaller by its size.
struct RescannedTree {
    ScanTree tree;
    bool gone = false;
};

// The rebuilt tree, or why there is none.
using RescanOutcome = std::expected<RescannedTree, RescanFailure>;

// Words the failed roots (joined by ", ") in the language current when it is called; the
// spawner fills it from the text lookup (key "scan.open_failed", placeholder "{names}").
using OpenFailedText = std::function<std::string(const std::string& names)>;

// "scanner": scans the targets one after the other.
void scanner_thread_body(std::vector<ScanTarget> targets, std::shared_ptr<ScanProgress> progress,
                         Sender<ScanOutcome> outcome, RepaintHandle repaint, OpenFailedText open_failed);

// What a folder rescan is handed when it starts.
struct RescanJob {
    std::filesystem::path path;       // the folder or file to read again
    std::vector<std::string> names;   // its path below the scan's root, one exact name per part
    std::vector<std::uint8_t> removed;  // the scan's removed marks, copied
    std::shared_ptr<const ScanTree> tree;  // the scan's tree when the rescan was asked for
    bool add_missing = false;         // the item may be missing from the tree: append it
};

// "folder-rescan": re-reads one folder (or file) and rebuilds the scan's tree around it.
void folder_rescan_thread_body(RescanJob job, Sender<RescanOutcome> outcome, RepaintHandle repaint);

// "disk-list": lists the disks.
void disk_list_thread_body(Sender<std::vector<DiskInfo>> outcome, RepaintHandle repaint);

// The body's work without the sending, for callers on their own thread.
RescanOutcome rescan_folder_now(const RescanJob& job);

// Start the bodies on their named threads (a thread that cannot start ends the program, as
// every worker's does).
void spawn_scanner(std::vector<ScanTarget> targets, std::shared_ptr<ScanProgress> progress,
                   Sender<ScanOutcome> outcome, RepaintHandle repaint, OpenFailedText open_failed);
void spawn_folder_rescan(RescanJob job, Sender<RescanOutcome> outcome, RepaintHandle repaint);
void spawn_disk_list(Sender<std::vector<DiskInfo>> outcome, RepaintHandle repaint);

}  // namespace qf
