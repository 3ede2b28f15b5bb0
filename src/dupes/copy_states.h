// Where each copy of a duplicate search stands in the shown scan: the map from copies to tree
// nodes, rebuilt only when the scan's tree changes, and each copy's state against the cleanup
// queue, worked out again only when the queue, the removed marks or the tree change.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "core/scan_record.h"
#include "dupes/dupes_state.h"

namespace qf {

// The node `path` names in `scan`'s tree: the root's components taken off the front (exact
// bytes), the rest looked up name by name; nothing when it does not lie under the root or
// the tree has no such file or folder.
std::optional<std::uint32_t> resolve_copy_path(const ScanRecord& scan, const std::filesystem::path& path);

// Maps every copy of the outcome to its node when the state belongs to `current` and the
// map was made for another tree (scan id and generation) or group count.
void refresh_copy_nodes(DupesState& state, const ScanRecord* current);

// Brings the map and the states up to date with `current` (nothing current: no states).
void refresh_copy_states(DupesState& state, const ScanRecord* current);

// The state of copy `c` of group `g` as last refreshed; Missing outside the lists.
CopyQueueState copy_queue_state(const DupesState& state, std::size_t g, std::size_t c);

// The file name of the group's own kept copy (its `keep`, held within the copies).
std::string kept_copy_name(const DuplicateGroup& group);

}  // namespace qf
