// The largest-items band: on a wide, thick folder segment, a thin strip along its outer edge
// showing its largest items side by side, each as wide as its share of the folder. Built for
// every sector item of a frame; drawn and hit-tested by the painter.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/size_view.h"
#include "rings/palette.h"
#include "rings/ring_layout.h"
#include "rings/sunburst_geometry.h"

namespace qf {

struct ScanTree;
struct Settings;

// The nodes drawn as `Node` segments this frame, and the nodes whose children are drawn
// (the parent of every `Node` and `Files` segment): two mark bits per tree node, four nodes a
// byte, kept between frames and reset through the list of marked nodes, so membership is one
// load and a frame of 20,000 segments spends no time hashing (a byte a node cost 3 MB on
// 3 million nodes).
struct BandSets {
    std::vector<std::uint8_t> marks;  // node n's bits at (n % 4) * 2 of byte n / 4
    std::vector<std::uint32_t> marked;
    std::uint8_t bits(std::uint32_t node) const {
        return node / 4 < marks.size() ? (marks[node / 4] >> (node % 4 * 2)) & 3 : 0;
    }
    bool shown(std::uint32_t node) const { return (bits(node) & 1) != 0; }
    bool expanded(std::uint32_t node) const { return (bits(node) & 2) != 0; }
};

// Fills `sets` from the drawn items of a tree of `node_count` nodes.
void collect_band_sets(std::span<const SectorItem> items, std::span<const RingSegment> segments,
                       std::size_t node_count, BandSets& sets);

// The strip's width for a ring `thickness` pixels thick: 0.3 of it within [4, 11] points.
float band_strip_width(float thickness, float ppp = 1.0f);

// The nodes of `item`'s band, largest first, under the band settings; empty when the item
// gets no band. `out` is cleared first.
void band_nodes(const ScanTree& tree, SizeView sizes, const Settings& settings,
                const RingSegment& segment, const SectorItem& item, const BandSets& sets,
                std::vector<std::uint32_t>& out, float ppp = 1.0f);

// Lays `nodes` out from the item's start angle, each as wide as its share of the segment's
// size; an item of no width ends the band. Appends to `out`.
void layout_band(const SectorItem& item, std::uint64_t segment_size, SizeView sizes,
                 std::span<const std::uint32_t> nodes, std::vector<BandItem>& out);

// Builds the band of every item into `bands` (cleared first) and records it in the item.
void build_bands(std::span<SectorItem> items, std::span<const RingSegment> segments, const ScanTree& tree,
                 SizeView sizes, const Settings& settings, std::vector<BandItem>& bands,
                 float ppp = 1.0f);

// The colour of band item `index` (from 0 within its band) of `node`: the queued colour when
// `queued` (the segment's or the node's own), else the node's colour in that ring; value
// x0.62 on even and x0.5 on odd items so neighbours alternate, more saturated, brighter
// when hovered.
Hsva band_item_hsva(const std::vector<TreeNode>& nodes, Palette palette, std::uint32_t node, float hue_arg,
                    float depth, std::size_t index, bool queued, bool hovered);

}  // namespace qf
