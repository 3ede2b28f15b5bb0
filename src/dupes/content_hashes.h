// The two content comparisons of a duplicate search: a partial XXH3-128 hash of two or three
// 16 KiB blocks, which only narrows the groups, and the BLAKE3-256 hash of the whole file,
// which decides. A file that changed since its details were read is never hashed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <utility>
#include <vector>

#include "dupes/dupe_pool.h"
#include "dupes/dupe_records.h"
#include "dupes/file_details.h"
#include "dupes/hash_cache.h"
#include "dupes/root_probe.h"
#include "platform/file_reading.h"

namespace qf {

inline constexpr std::uint64_t PARTIAL_BLOCK = 16'384;
inline constexpr std::uint64_t PARTIAL_HASH_MIN = 65'536;
inline constexpr std::uint64_t PARTIAL_MIDDLE_MIN = 67'108'864;
inline constexpr std::size_t FULL_READ_BLOCK = 262'144;

enum class HashFailure : std::uint8_t { Changed = 0, Unreadable = 1, Cancelled = 2 };

struct PartialOffsets {
    std::array<std::uint64_t, 3> at{};
    std::size_t count = 0;
};

// Where the partial hash reads, in hashing order: 0, size - 16 KiB, and for files over
// 64 MiB size / 2 - 8 KiB. Only for sizes over PARTIAL_HASH_MIN.
PartialOffsets partial_block_offsets(std::uint64_t size);

// The cache key of a candidate as the stat stage saw it.
DupeHashKey hash_key_of(const DupeCandidate& candidate);

// Opens the candidate's file and checks that it is still what the stat stage saw.
std::expected<ReadFile, HashFailure> open_if_unchanged(const DupeCandidate& candidate);

// The `candidate` of every member over PARTIAL_HASH_MIN, group by group.
std::vector<CandidateIndex> large_candidate_indices(const std::vector<MemberGroup>& groups,
                                                    const std::vector<DupeCandidate>& candidates);

struct HashStageShared {
    const std::vector<DupeCandidate>& candidates;
    DupeHashCache& cache;
    DupeProgress& progress;
    SearchCounters& counters;
    RootProbe& probe;
};

std::vector<std::pair<CandidateIndex, Hash128>> partial_hash_candidates(std::span<const CandidateIndex> indices,
                                                                        HashStageShared shared, DupePool& pool);

std::vector<std::pair<CandidateIndex, Hash256>> full_hash_candidates(std::span<const CandidateIndex> indices,
                                                                     HashStageShared shared, DupePool& pool);

}  // namespace qf
