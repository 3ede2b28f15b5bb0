// The last stage of a search: each set of equal files becomes a group of copies in path
// order, with the bytes each copy frees and the copy that stays; groups that free the most
// come first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dupes/dupe_pool.h"
#include "dupes/dupe_records.h"
#include "dupes/file_details.h"

namespace qf {

// The bytes moving member `m` away frees: its allocation now (the stat stage's size when it
// cannot be examined), 0 when the file has names outside the searched folder.
std::uint64_t reclaim_bytes_of(const DupeMember& m, const std::vector<DupeCandidate>& candidates);

// Whole seconds of a nanosecond time, clamped to the signed 64-bit range.
std::int64_t modified_secs_of(std::uint64_t modified_ns);

void sort_copies_by_path(std::vector<DuplicateCopy>& copies);

// The copy kept: the oldest, then the shallowest, then the shortest path, then the first in
// path order; ties keep the earlier copy.
std::size_t choose_kept_copy(const std::vector<DuplicateCopy>& copies);

std::vector<DuplicateGroup> build_duplicate_groups(const std::vector<MemberGroup>& sets,
                                                   const std::vector<DupeCandidate>& candidates, DupePool& pool);

std::uint64_t reclaimable_bytes(const DuplicateGroup& group);

// True when `a` comes before `b`: more reclaimable bytes, then larger size, then smaller first path.
bool compare_duplicate_groups(const DuplicateGroup& a, const DuplicateGroup& b);

void sort_duplicate_groups(std::vector<DuplicateGroup>& groups);

}  // namespace qf
