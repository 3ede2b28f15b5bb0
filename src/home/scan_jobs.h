// Starting scans: one foreground job that the progress screen follows, or one background
// job per target behind the home screen.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/disks.h"
#include "core/scan_types.h"
#include "platform/clock.h"

namespace qf {

struct App;
struct HomeState;

// One folder target per path, in order. Each root is made absolute and free of "." parts,
// repeated and trailing separators; a path with ".." parts is resolved on the file system
// (as the kernel would), so two spellings of one folder give one root.
std::vector<ScanTarget> collect_scan_targets(std::vector<std::filesystem::path> paths);

// A whole-disk target from a listed disk.
ScanTarget scan_target_for_disk(const DiskInfo& disk);

// Starts the request (see the header comment); an empty list only sets the notice
// "scan.tick_one".
void start_scan(App& app, std::vector<ScanTarget> targets, std::string label);

// Sets the job's cancel flag and stamps its first cancel time.
void cancel_scan_progress(ScanProgress& progress, std::optional<MonoTime>& cancelled_at, MonoTime now);

}  // namespace qf
