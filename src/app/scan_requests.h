// The application's side of scan management: the scan requests made from the shell, the
// rings page and the home screen, with their effects applied to the notice, the screen and
// the repaint schedule; and the operations that change several sub-records at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/scan_types.h"
#include "home/home_effects.h"
#include "home/scan_jobs.h"
#include "home/scan_records.h"

namespace qf {

struct App;

void apply_home_effects(App& app, HomeEffects effects);

// start_scan, queue_scan and request_rescan of the home layer, applied.
void start_scan(App& app, std::vector<ScanTarget> targets, std::string label, std::vector<EarlyScan> early = {});
void queue_scan(App& app, ScanTarget target, std::string label, double now);
void request_rescan(App& app, std::uint32_t node, double now);

// Once per frame, where the disk listing's channel is read.
void receive_disk_list(App& app, double now);

// Once per frame, at its place among the worker results: applies the finished rescan (a
// rebuilt tree replaces the scan's tree; a failure becomes the notice, unless it was a
// silent refresh), then starts the next request.
void receive_rescan_result(App& app);

// Makes an open scan of a finished root (see `add_scan_record`): the cleanup's undo entries
// follow a replaced scan's id, and the scripts and characters of the names reach the fonts.
MergedScan merge_scan_result(App& app, ScanTarget target, ScanTree tree);

}  // namespace qf
