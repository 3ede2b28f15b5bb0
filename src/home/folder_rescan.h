// Re-reading one folder of an open scan, or the whole scan again, on the user's request;
// folder rescans are queued and served one at a time on a "folder-rescan" thread.
#pragma once

#include <cstdint>

namespace qf {

struct App;

// Rescans `node` of the shown scan: a folder or file below the root is queued as a folder
// rescan (an equal waiting request is not queued twice); the root redoes the whole scan, a
// disk after a fresh disk listing, a folder at once. Nothing when no scan is shown. `now`
// is the frame's GUI time.
void request_rescan(App& app, std::uint32_t node, double now);

// Starts the next queued request when no folder rescan runs. Requests of scans no longer
// open, outside their scan's root or naming the root itself are dropped on the way.
void rescan_folder(App& app);

// Once per frame, at its place among the worker results: applies the finished rescan (a
// rebuilt tree replaces the scan's tree; a failure becomes the notice, unless it was a
// silent refresh), then starts the next request.
void receive_rescan_result(App& app);

}  // namespace qf
