// The only writers of a scan's cleanup queue. Every change gives the queue a new revision and
// keeps its bytes: each entry counts its node's size in the scan's tree less the items below
// it that went to the Trash, as the entry was made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/scan_record.h"

namespace qf {

// Appends `node` at the end.
void queue_append(ScanRecord& scan, std::uint32_t node);

// Appends every node of `nodes`, in order; no new revision for none.
void queue_append_all(ScanRecord& scan, std::span<const std::uint32_t> nodes);

// Puts `node` at `position` (at the end when the queue is shorter).
void queue_insert_at(ScanRecord& scan, std::size_t position, std::uint32_t node);

// Takes the entry at `position` out and returns its node; `position` must lie inside the queue.
std::uint32_t queue_erase_at(ScanRecord& scan, std::size_t position);

// Takes out every entry whose node `drop` names, keeping the order of the rest; no new
// revision when nothing went.
void queue_erase_if(ScanRecord& scan, const std::function<bool(std::uint32_t)>& drop);

// Takes out every entry whose node occurs in `nodes`, keeping the order of the rest.
void queue_erase_nodes(ScanRecord& scan, std::span<const std::uint32_t> nodes);

// Empties the queue and returns what it held, in order; no new revision when it was empty.
std::vector<std::uint32_t> queue_take_all(ScanRecord& scan);

// The queue becomes `nodes`, in that order.
void queue_assign(ScanRecord& scan, std::vector<std::uint32_t> nodes);

}  // namespace qf
