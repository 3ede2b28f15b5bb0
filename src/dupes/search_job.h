// The body of the "duplicates" thread: it runs one search on its private pool, adds the
// copies found on disk inside "smaller files" lumps to a rebuilt tree, and sends one result.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/tree.h"
#include "dupes/candidate_listing.h"
#include "dupes/dupe_records.h"
#include "dupes/hash_cache.h"
#include "platform/channel.h"
#include "platform/repaint.h"

namespace qf {

struct DupeSearchResult {
    std::optional<DupeOutcome> outcome;      // absent: cancelled, or the pool did not start
    std::optional<ScanTree> rebuilt_tree;    // absent: nothing was added
};

// Everything moved to the "duplicates" thread.
struct DupeSearchInputs {
    Sender<DupeSearchResult> sender;
    std::vector<std::uint8_t> removed_flags;
    std::uint64_t min_size = 0;
    bool include_packages = false;
    std::shared_ptr<const ScanTree> tree;
    std::shared_ptr<DupeHashCache> hash_cache;
    std::shared_ptr<DupeProgress> progress;
    RepaintHandle ctx;
    std::uint32_t node = 0;
    SystemPathTest is_system_path;  // the cleanup rules' test of system places
    std::size_t processor_count = 0;  // as the system reports it; 0 when unknown
};

// Body of the "duplicates" thread.
void run_duplicate_search(DupeSearchInputs inputs);

// The searched tree with every copy listed from disk as a node of its own in place of its
// share of its folder's lump; nothing when no such copy could be placed.
std::optional<ScanTree> graft_listed_copies(const ScanTree& tree, std::span<const std::uint8_t> removed_flags,
                                            const DupeOutcome& outcome);

}  // namespace qf
