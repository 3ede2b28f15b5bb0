// The duplicate finder's check before a move to the Trash: a move must leave every group of
// the shown scan's search with one intact copy. What the tree tells is decided at once on
// the UI thread; the look at the remaining copies on disk is made by the "trash" worker
// before its first move.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cleanup/cleanup_job.h"
#include "core/scan_record.h"
#include "dupes/dupes_state.h"

namespace qf {

// A copy that may survive the move, with what the search recorded of it.
struct GuardCopy {
    std::filesystem::path path;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t modified_ns = 0;
    std::uint64_t changed_ns = 0;
};

// A group with a queued copy and the copies that may survive it, in copy order.
struct GuardGroup {
    std::string name;  // the group's kept copy's file name
    std::uint64_t size = 0;
    std::vector<GuardCopy> survivors;
};

// True when the file at `copy.path`, looked at without following a final link, is still the
// file the search saw: a regular file of `size` bytes with the same device and inode and the
// same modification and status change times to the nanosecond. A file rewritten with other
// bytes of the same size and its modification time put back still has a new change time.
bool copy_intact(const GuardCopy& copy, std::uint64_t size);

// The first group none of whose survivors is intact, as the "dupes.kept_changed" notice.
std::optional<std::string> check_guard_groups(const std::vector<GuardGroup>& groups);

// The guard for a move of `scan`'s queue: refused at once with "dupes.all_queued" when a group
// would lose every copy, else the groups the worker looks at. Nothing to check when `state` is
// absent, of another scan or without a result.
DuplicateGuardAnswer duplicate_guard(DupesState* state, const ScanRecord& scan);

}  // namespace qf
