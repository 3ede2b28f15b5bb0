// Disk scans that wait for a fresh disk listing, so that they start with the disk's current
// used bytes, name and identity.
#pragma once

#include <string>

#include "core/scan_types.h"
#include "home/home_effects.h"

namespace qf {

struct HomeState;
struct RepaintHandle;

// Queues a disk scan and asks for a listing; `now` is the frame's GUI time. A request for a
// root that already waits is dropped without a word.
HomeEffects queue_scan(HomeState& home, const RepaintHandle& repaint, ScanTarget target, std::string label,
                       double now);

// Starts every waiting request in one scan job, each with its listed disk's fresh target;
// a request whose disk is no longer listed is dropped with the notice "scan.open_failed"
// (with no listing at all, requests keep their own targets).
HomeEffects start_pending_scans(HomeState& home, const RepaintHandle& repaint);

// Once per frame, where the disk listing's channel is read: a new list replaces `disks`
// (ticks follow their mount paths) and releases the waiting requests when it began after
// the first of them; a listing that began earlier is followed by another; requests wait at
// most PENDING_SCAN_MAX_WAIT_SECS for it. `now` is the frame's GUI time.
HomeEffects receive_disk_list(HomeState& home, const RepaintHandle& repaint, double now);

}  // namespace qf
