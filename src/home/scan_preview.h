// The preview rings of the home cards: the items directly under one node of an open scan,
// sized without the items moved to the Trash, as arcs of a small ring; cached per scan,
// tree, generation and palette so a home frame does no work that grows with the tree.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/scan_record.h"
#include "home/home_state.h"
#include "settings/settings.h"

namespace qf {

// Sizes of `node` and of each of its children with every removed subtree taken out. One pass
// over the removed marks (a byte each) and one walk up from each removed item.
struct ChildSizes {
    std::uint64_t node = 0;
    std::vector<std::uint64_t> children;  // in the tree's child order
};
ChildSizes child_sizes_without_removed(const ScanRecord& scan, std::uint32_t node);

// The bytes of the scan's queued nodes with every removed subtree taken out (a queued folder
// from which an item was moved counts without it), from `cache` when the queue, the tree and
// its marks are as they were.
std::uint64_t queued_bytes_without_removed(std::vector<QueuedBytes>& cache, const ScanRecord& scan);

// The ring of `node` of `scan` against `capacity` (0: none): at most 24 item segments (the
// first always, the others when at least 0.4 % of the total) and one "small items" segment
// for the rest.
PreviewRing build_preview_ring(const ScanRecord& scan, std::uint32_t node, std::uint64_t capacity,
                               const Settings& settings);

// The cached ring, built on a miss.
const PreviewRing& scan_preview_ring(std::vector<PreviewEntry>& cache, const ScanRecord& scan, std::uint32_t node,
                                     std::uint64_t capacity, const Settings& settings);

// Drops the cached rings of scans that are no longer open.
void drop_closed_previews(std::vector<PreviewEntry>& cache, std::span<const ScanRecord> scans);

// The item segments of a ring, largest first (equal sizes in ring order), at most three:
// what the "Biggest:" line names.
std::vector<const PreviewSegment*> biggest_segments(const PreviewRing& ring);

}  // namespace qf
