// The "trash" worker: moves one job's items into the Trash one after the other, publishes
// how many it has handled, and sends one outcome at the end.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "cleanup/cleanup_state.h"
#include "cleanup/trash_records.h"
#include "core/scan_record.h"
#include "platform/channel.h"
#include "platform/repaint.h"
#include "platform/trash.h"

namespace qf {

// A position in a list of queued nodes.
struct QueueCursor {
    std::span<const std::uint32_t> list;
    std::size_t next = 0;
};

// The next item of the list that has a path (lumps, space nodes and group roots are
// skipped); nothing when the list is exhausted.
std::optional<TrashJobItem> next_trash_job_item(QueueCursor& cursor, const ScanRecord& scan);

// Every item of the queue, in queue order, each with the identity confirmed for its node.
std::vector<TrashJobItem> collect_trash_job_items(const ScanRecord& scan, std::span<const ConfirmedItem> confirmed);

// What each queued item of the scan is on disk now, reached from the scan's root with no link
// followed, for the items that can be examined and are still what the scan saw. Touches the
// disk: never on the UI thread.
std::vector<ConfirmedItem> identities_of_queue(const ScanRecord& scan);

struct TrashWorkerInput {
    std::filesystem::path root;  // the scan's root: when it stops opening, the disk is gone
    std::vector<TrashJobItem> items;
    std::shared_ptr<std::atomic<std::uint64_t>> done;
    std::shared_ptr<std::atomic<bool>> stop;  // checked after each item
    Sender<TrashOutcome> sender;
    RepaintHandle repaint;
    TrashSetup setup;
    // Looked at before the first move (the duplicate finder's check that a copy of every
    // group stays intact); a text refuses the whole job.
    std::function<std::optional<std::string>()> before_first_move;
    std::shared_ptr<TrashProgress> progress;  // kept up to date item by item when present
    // The root as the scan found it, and the mounts the scan stepped over (relative to the
    // root): every item is reached from that root with no link followed, and refused when
    // the root was replaced or a mount lies inside it.
    std::optional<FileIdentity> root_identity = std::nullopt;
    std::vector<std::string> skipped_mounts = {};
};

// The worker's whole job, run on the calling thread; returns what it sends.
TrashOutcome run_trash_job(TrashWorkerInput& input);

// Body of the thread named "trash".
void trash_thread_body(TrashWorkerInput input);

// True when the root's folder no longer opens for any reason but a refused permission.
bool root_is_gone(const std::filesystem::path& root);

// How long the worker waits for the scan's root or the home folder to answer before it
// takes the disk for gone: a dead network or FUSE mount must not hold the move (and with it
// every queue edit) up for good.
inline constexpr std::chrono::milliseconds TRASH_PROBE_LIMIT{8000};

}  // namespace qf
