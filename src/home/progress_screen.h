// The scan progress screen: the foreground scan's title with its cancel button, the turning
// size figure, the overall bar with counts, one row per target, the card of the largest
// folders found so far and the notices of a vanished or silent disk.
#pragma once

#include <string>

#include "home/progress_snapshot.h"
#include "settings/settings_enums.h"

namespace qf {

struct HomeContext;

// Seconds since `started` with one decimal and "s" ("12.3s"); 0 when the clock reads earlier.
std::string elapsed_text(MonoTime started, MonoTime now);

// The progress screen of `ctx.home.scan_job` (which must be present), `width` pixels wide at
// the cursor. Keeps the stall reference of the home record.
void scan_progress_screen(HomeContext& ctx, float width, double now);

}  // namespace qf
