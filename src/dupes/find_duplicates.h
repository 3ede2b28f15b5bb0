// One whole duplicate search: listing, file details, size groups, hard-link folding, partial
// and full hashes, groups and their order, with progress, cancellation and a vanished disk
// handled between and within the stages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/tree.h"
#include "dupes/candidate_listing.h"
#include "dupes/dupe_pool.h"
#include "dupes/dupe_records.h"
#include "dupes/file_details.h"
#include "dupes/hash_cache.h"
#include "platform/clock.h"

namespace qf {

// The places where a search looks at its cancel flag between the stages.
enum class DupeCheckpoint : std::uint8_t { AfterStat, AfterFolding, AfterPartial, AfterFull };

struct DupeSearchRequest {
    const ScanTree* tree = nullptr;
    std::uint32_t root_node = 0;
    std::filesystem::path search_root;  // empty when the node has no path
    std::span<const std::uint8_t> removed_flags;
    std::uint64_t min_size = 0;
    bool include_packages = false;
    SystemPathTest is_system_path;  // empty: no folder counts as a system place
    // Called just before the cancel flag is looked at between stages (tests drive cancels here).
    std::function<void(DupeCheckpoint)> on_checkpoint;
};

// Sorts candidate indices so that their paths ascend in path order.
void sort_indices_by_path(std::vector<CandidateIndex>& indices, const std::vector<DupeCandidate>& candidates);

// The folder whose presence tells that the searched disk is still there: node 0's path, else
// the top-level location above `root_node`, else `search_root`.
std::filesystem::path probe_root_path(const ScanTree& tree, std::uint32_t root_node,
                                      const std::filesystem::path& search_root);

// Runs the search on `pool`; nothing when it was cancelled at a checkpoint.
std::optional<DupeOutcome> find_duplicates(const DupeSearchRequest& request, DupeHashCache& hash_cache,
                                           DupeProgress& progress, MonoTime job_started, DupePool& pool);

}  // namespace qf
