// Starting scans: one foreground job that the progress screen follows, or one background
// job per target behind the home screen.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/disks.h"
#include "core/scan_types.h"
#include "core/scan_workers.h"
#include "home/home_effects.h"
#include "platform/channel.h"
#include "platform/clock.h"
#include "platform/repaint.h"

namespace qf {

struct HomeState;
struct RepaintHandle;

// One folder target per path, in order. Each root is made absolute and free of "." parts,
// repeated and trailing separators; a path with ".." parts is resolved on the file system
// (as the kernel would), so two spellings of one folder give one root.
std::vector<ScanTarget> collect_scan_targets(std::vector<std::filesystem::path> paths);

// A whole-disk target from a listed disk.
ScanTarget scan_target_for_disk(const DiskInfo& disk);

// A scanner already running for one target, started before the application record exists:
// the command line's folders are scanned while the window and its GL context are made.
struct EarlyScan {
    ScanTarget target;
    Receiver<ScanOutcome> receiver;
    std::shared_ptr<ScanProgress> progress;
    MonoTime started;
};

// One scanner per target, each as start_scan would start it for that target alone. Its
// "couldn't open" text is worded in the language current when that happens.
std::vector<EarlyScan> start_early_scans(const std::vector<ScanTarget>& targets, const RepaintHandle& repaint);

// Starts the request (see the header comment): one target while no background scan runs
// becomes the foreground scan (an older one is cancelled); otherwise every target whose root
// is not already being scanned gets a background scan. An empty list only sets the notice
// "scan.tick_one"; a start clears the notice and leaves the rings page. A target with a
// scanner in `early` takes that one instead of a new one; early scanners left unused are
// cancelled.
HomeEffects start_scan(HomeState& home, const RepaintHandle& repaint, std::vector<ScanTarget> targets,
                       std::string label, std::vector<EarlyScan> early = {});

// Sets the job's cancel flag and stamps its first cancel time.
void cancel_scan_progress(ScanProgress& progress, std::optional<MonoTime>& cancelled_at, MonoTime now);

// Asks the foreground scan and every background scan to stop (the window is closing).
void cancel_every_scan(HomeState& home, MonoTime now);

}  // namespace qf
