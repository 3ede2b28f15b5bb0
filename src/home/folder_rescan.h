// Re-reading one folder of an open scan, or the whole scan again, on the user's request;
// folder rescans are queued and served one at a time on a "folder-rescan" thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/scan_workers.h"
#include "home/home_effects.h"
#include "home/home_state.h"

namespace qf {

struct RepaintHandle;

// Rescans `node` of the shown scan (`shown`, an index into the open scans): a folder or file
// below the root is queued as a folder rescan (an equal waiting request is not queued
// twice); the root redoes the whole scan, a disk after a fresh disk listing, a folder at
// once. Nothing when no scan is shown. `now` is the frame's GUI time.
HomeEffects request_rescan(HomeState& home, const RepaintHandle& repaint, std::optional<std::size_t> shown,
                           std::uint32_t node, double now);

// Starts the next queued request when no folder rescan runs. Requests of scans no longer
// open, outside their scan's root or naming the root itself are dropped on the way.
void rescan_folder(HomeState& home, const RepaintHandle& repaint);

// A folder rescan that has ended, with what it produced.
struct FinishedRescan {
    RescanInFlight job;
    RescanOutcome outcome;
};

// Takes the running rescan's message when it has one (a worker that ended without a word
// failed). The caller applies it and then starts the next request.
std::optional<FinishedRescan> take_finished_rescan(HomeState& home);

// Where a finished rescan belongs: the index of its scan, none when the scan was forgotten
// or given another tree meanwhile (the outcome then describes a tree that is gone).
std::optional<std::size_t> rescan_target_index(const HomeState& home, const FinishedRescan& finished);

// The notice of a finished rescan: "rescan.done" on success, "rescan.gone" when the item no
// longer exists (it left the tree), "rescan.disk_gone" or "rescan.failed" on failure; none for
// a silent refresh. `failed` says it is a warning.
struct RescanNotice {
    std::string text;
    bool failed = false;
};
std::optional<RescanNotice> rescan_notice(const FinishedRescan& finished);

// A forgotten scan's rescans go: the one in flight is abandoned, queued ones are dropped.
void forget_rescans_of_scan(HomeState& home, std::uint64_t scan_id);

}  // namespace qf
