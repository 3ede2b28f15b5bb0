// The ring layout kept between frames, with the values it was built from.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "rings/ring_layout.h"

namespace qf {

// Everything a layout depends on. `scan_id` and `generation` name the scan record's state,
// so a tree swapped in or a change of removed marks rebuilds the layout even when the
// other values repeat.
struct LayoutKey {
    std::uint32_t focus = 0;
    std::uint32_t layout_root = 0;
    std::uint32_t rings = 0;
    std::uint32_t lump_files_over_dirs = 0;
    std::uint32_t min_angle_bits = 0;  // min_angle_deg compared bit for bit
    std::uint64_t filter_generation = 0;
    std::uint64_t scan_id = 0;
    std::uint64_t generation = 0;
    friend bool operator==(const LayoutKey&, const LayoutKey&) = default;
};

struct LayoutCache {
    std::optional<LayoutKey> key;                    // none: stale
    std::optional<std::vector<RingSegment>> segments;  // none until the first build
    std::uint32_t layout_focus = 0;                  // the focus the segments were built for
};

// Marks the layout stale; the segments stay until the next build replaces them.
inline void invalidate(LayoutCache& cache) { cache.key.reset(); }

// Marks it stale and drops the segments (another tree is coming).
inline void clear(LayoutCache& cache) {
    cache.key.reset();
    cache.segments.reset();
}

}  // namespace qf
