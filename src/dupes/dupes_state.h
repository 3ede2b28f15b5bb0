// The duplicate finder's part of the application state and the two steps the frame loop
// takes with it: starting a search of a folder of the shown scan on the "duplicates"
// thread, and receiving its one result. Only the UI thread touches these records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "cleanup/protection_check.h"
#include "core/scan_record.h"
#include "dupes/candidate_listing.h"
#include "dupes/dupe_records.h"
#include "dupes/hash_cache.h"
#include "dupes/search_job.h"
#include "platform/channel.h"
#include "platform/clock.h"
#include "platform/repaint.h"

namespace qf {

inline constexpr std::uint64_t DEFAULT_DUPES_MIN_SIZE = 1'048'576;

// The running search as the UI thread sees it.
struct DupesJob {
    Receiver<DupeSearchResult> receiver;
    MonoTime started{};
    std::shared_ptr<DupeProgress> progress;
};

// The tree that was searched and the removed-node marks it was searched with.
struct SearchedTree {
    std::shared_ptr<const ScanTree> tree;
    std::vector<std::uint8_t> removed_flags;
};

// The scan tree for which `copy_nodes` was built: its scan and the scan's generation (raised
// on every tree replacement), never the tree's address, which a later tree may reuse. The
// empty stamp makes the map be built again.
struct CopyNodesStamp {
    bool built = false;
    std::uint64_t scan_id = 0;
    std::uint64_t generation = 0;
    std::size_t node_count = 0;
    bool operator==(const CopyNodesStamp&) const = default;
};

// Where a copy stands against the current scan and its cleanup queue.
enum class CopyQueueState : std::uint8_t {
    Missing,     // no usable node (not in the tree, or it or a folder above it went to the Trash)
    Queued,      // its node or a folder above it is queued for cleanup
    Available,   // in the tree, free to be queued
    OnDiskOnly,  // no node, but the search found it on disk inside a lumped folder
};

// The states of every copy, kept until the queue, the removed marks or the tree change.
struct CopyStatesCache {
    bool built = false;
    std::uint64_t scan_id = 0;
    std::uint64_t generation = 0;          // the scan's, raised on tree replacement and on new marks
    std::uint64_t queue_revision = 0;      // the queue's revision the states were worked out against
    std::vector<std::vector<CopyQueueState>> states;  // per group, per copy
};

// A batch of extra copies handed to the protection check off the UI thread.
struct QueueBatchItem {
    std::size_t group = 0;
    std::size_t copy = 0;
    std::uint32_t node = 0;        // in the tree of `generation`
    std::filesystem::path path;    // the node's path, also the key when the tree changed meanwhile
    ScannedItem scanned;           // what the protection check reaches from the scan's root
};
struct PendingQueueBatch {
    Receiver<QueueVerdicts> receiver;
    std::vector<QueueBatchItem> items;
    std::uint64_t scan_id = 0;
    std::uint64_t generation = 0;
};

struct DupesState {
    std::optional<DupesJob> dupes_job;
    std::filesystem::path search_root;  // empty when the searched node has no path
    std::string search_label;
    std::vector<std::size_t> keep_choice;
    std::vector<std::vector<std::optional<std::uint32_t>>> copy_nodes;
    std::optional<DupeOutcome> outcome;
    std::optional<SearchedTree> searched_tree;
    std::uint64_t search_min_size = 0;
    bool search_include_packages = false;
    std::set<std::size_t> expanded_groups;
    std::uint64_t searched_scan_id = 0;
    CopyNodesStamp copy_nodes_stamp;
    CopyStatesCache copy_states;
    std::optional<PendingQueueBatch> pending_queue;  // extra copies waiting for their protection check
};

// The application's duplicate-finder fields, one sub-record of the App.
struct DupesFinder {
    std::optional<DupesState> dupes_state;
    bool dupes_page_open = false;
    std::shared_ptr<DupeHashCache> hash_cache = std::make_shared<DupeHashCache>();
    std::uint64_t dupes_min_size = DEFAULT_DUPES_MIN_SIZE;
    bool dupes_include_packages = false;
};

// Starts a search of `node` of `shown` (nothing when no scan is shown), cancelling a search
// still running. `is_system_path` is the cleanup rules' test of system places.
void start_duplicate_search(DupesFinder& finder, const ScanRecord* shown, const RepaintHandle& ctx,
                            std::uint32_t node, SystemPathTest is_system_path);

// A rebuilt tree the frame loop installs with its tree replacement: the scan at `scan_index`
// still holds the very tree that was searched.
struct DupeTreeInstall {
    std::size_t scan_index = 0;
    ScanTree tree;
    std::vector<std::uint8_t> flags_snapshot;
};

struct DupePollResult {
    bool repaint_soon = false;  // nothing arrived yet: ask for a frame 120 ms from now
    std::optional<DupeTreeInstall> install;
};

// Once per frame: receives the search's result without waiting and stores it.
DupePollResult poll_duplicate_search(DupesFinder& finder, std::span<const ScanRecord> scans);

// The node of the shown scan that "Search again" searches: the searched folder found again
// by its path below the scan's root (node 0 for an empty path); nothing when the folder is no
// longer in the tree or it, or a folder above it, went to the Trash ("dupes.folder_gone").
std::optional<std::uint32_t> search_again_node(const DupesState& state, const ScanRecord& current);

// Drops the record, cancelling its search when one runs (the side panel's cancel and close).
void drop_duplicate_search(DupesFinder& finder);

}  // namespace qf
