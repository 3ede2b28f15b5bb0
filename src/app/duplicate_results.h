// The duplicate search's result and the finder's queued batch as the frame loop takes them in,
// and the finder's guard as a move to the Trash starts.
#pragma once

#include "cleanup/cleanup_job.h"

namespace qf {

struct App;

// Receives the running search's result without waiting; a search that grafted copies it listed
// on disk into a rebuilt tree installs that tree into the scan that was searched. Then queues
// the extra copies whose protection check has come back.
void receive_duplicate_search(App& app);

// The finder's guard for the cleanup start: refuses a move that would take every copy of a
// group, and has the "trash" worker check that a surviving copy is unchanged on disk.
DuplicateGuard duplicate_guard_of(App& app);

}  // namespace qf
