/*
 * Chooses and places the items of the strip along a folder segment's outer edge. build_bands runs
 * the whole path: collect_band_sets first marks what the frame already draws, then for each item
 * band_nodes picks the nodes and layout_band turns them into angles appended to one shared list.
 * The marking has to cover all items before the first pick, because a node may be drawn by a later
 * item. The mark sets and scratch lists are thread-local and keep their memory between frames.
 */
#include "rings/largest_band.h"

#include <algorithm>

#include "core/tree.h"
#include "rings/largest_children.h"
#include "settings/settings.h"

namespace qf {

namespace {
// The settings window offers 1 to 10 items; a stored value beyond that draws 10.
constexpr std::uint32_t MAX_BAND_ITEMS = 10;
}  // namespace

void collect_band_sets(std::span<const SectorItem> items, std::span<const RingSegment> segments,
                       std::size_t node_count, BandSets& sets) {
    // A byte holds the marks of four nodes, all of them on the list when any is set.
    for (std::uint32_t n : sets.marked)
        if (n / 4 < sets.marks.size()) sets.marks[n / 4] = 0;
    // Cleared only after the loop above, which needs the old list to find the bytes to zero.
    sets.marked.clear();
    // Rounded up, so 5 nodes take 2 bytes. The array only grows; a smaller tree leaves the tail
    // zero.
    if (sets.marks.size() < (node_count + 3) / 4) sets.marks.resize((node_count + 3) / 4, 0);
    const auto mark = [&](std::uint32_t node, std::uint8_t bit) {
        if (node >= node_count) return;
        // Tested before the bit is set: no bits yet means the node isn't listed, so each node
        // enters the list once.
        if (sets.bits(node) == 0) sets.marked.push_back(node);
        // Node 6 with bit 2 lands in byte 1, shifted by 4, which sets 0x20.
        sets.marks[node / 4] |= static_cast<std::uint8_t>(bit << (node % 4 * 2));
    };
    for (const SectorItem& it : items) {
        const RingSegment& s = segments[it.segment];
        if (s.kind == SegmentKind::Node) {
            mark(s.node, 1);
            mark(s.parent, 2);
        } else if (s.kind == SegmentKind::Files) {
            mark(s.parent, 2);
        }
    }
}

// At scale 1, a thickness of 30 gives 9, 10 gives 3 and is lifted to 4, and 50 gives 15 and is cut
// to 11.
float band_strip_width(float thickness, float ppp) { return std::clamp(0.3f * thickness, 4.0f * ppp, 11.0f * ppp); }

void band_nodes(const ScanTree& tree, SizeView sizes, const Settings& settings,
                const RingSegment& segment, const SectorItem& item, const BandSets& sets,
                std::vector<std::uint32_t>& out, float ppp) {
    out.clear();
    const std::uint32_t limit = std::min(settings.top_n, MAX_BAND_ITEMS);
    if (!settings.show_top || limit == 0) return;
    if (segment.kind != SegmentKind::Node || segment.node >= tree.nodes.size()) return;
    if (!is_container(tree.nodes[segment.node].kind) || segment.size == 0) return;
    // The setting's name keeps its old spelling in the stored text; it is in points.
    if (!((item.end_angle - item.start_angle) * item.outer >= settings.top_min_px * ppp)) return;
    // Written as a negated comparison, like the one above, so a NaN angle or radius also means no
    // band.
    if (!(item.outer - item.inner >= 10.0f * ppp)) return;
    if (settings.top_mode == TopMode::DeepFiles) {
        const TopRow row = top_files_of(tree, segment.node);
        for (std::size_t i = 0; i < row.count && out.size() < limit; ++i) {
            const std::uint32_t f = row.slots[i];
            // Skips files the size view leaves at 0 and files that already have a segment of their
            // own. Skipped files don't count towards the limit, but the row may run out before it
            // is reached.
            if (f >= sizes.size() || sizes[f] == 0 || sets.shown(f)) continue;
            out.push_back(f);
        }
        return;
    }
    // With its children already drawn as segments, the band would show the same items twice.
    if (sets.expanded(segment.node)) return;
    static thread_local std::vector<SizedNode> largest;
    largest_children(tree.nodes, sizes, segment.node, limit, true, largest);
    for (const SizedNode& s : largest) out.push_back(s.node);
}

void layout_band(const SectorItem& item, std::uint64_t segment_size, SizeView sizes,
                 std::span<const std::uint32_t> nodes, std::vector<BandItem>& out) {
    const double span = item.end_angle - item.start_angle;
    float at = item.start_angle;
    for (std::uint32_t node : nodes) {
        // Shares are of the whole folder, so the band may stop short of the end: sizes 100 and 50
        // in a folder of 200 cover a half and a quarter of the span.
        const double share = segment_size == 0 ? 0.0
                                               : static_cast<double>(sizes[node]) / static_cast<double>(segment_size);
        const auto width = static_cast<float>(span * share);
        if (!(width > 0.0f)) break;
        // The end is capped because summed float widths can creep past the item's own end.
        out.push_back({at, std::min(at + width, item.end_angle), node});
        at += width;
    }
}

void build_bands(std::span<SectorItem> items, std::span<const RingSegment> segments, const ScanTree& tree,
                 SizeView sizes, const Settings& settings, std::vector<BandItem>& bands,
                 float ppp) {
    bands.clear();
    if (!settings.show_top || settings.top_n == 0) return;
    static thread_local BandSets sets;
    static thread_local std::vector<std::uint32_t> nodes;
    collect_band_sets(items, segments, tree.nodes.size(), sets);
    for (SectorItem& it : items) {
        const RingSegment& s = segments[it.segment];
        band_nodes(tree, sizes, settings, s, it, sets, nodes, ppp);
        if (nodes.empty()) continue;
        const std::size_t first = bands.size();
        layout_band(it, s.size, sizes, nodes, bands);
        // Nodes were chosen but none had any width; the item's band fields stay untouched.
        if (bands.size() == first) continue;
        // Kept as an index and a count, since `bands` may reallocate while later items append to
        // it.
        it.band_first = static_cast<std::uint32_t>(first);
        it.band_count = static_cast<std::uint32_t>(bands.size() - first);
        it.band_inner = it.outer - band_strip_width(it.outer - it.inner, ppp);
    }
}

Hsva band_item_hsva(const std::vector<TreeNode>& nodes, Palette palette, std::uint32_t node, float hue_arg,
                    float depth, std::size_t index, bool queued, bool hovered) {
    Hsva c = queued ? queued_hsva(nodes, SegmentKind::Node, node, depth)
                    : node_hsva(nodes, palette, SegmentKind::Node, node, hue_arg, depth);
    c.v *= index % 2 == 0 ? 0.62f : 0.5f;
    c.s += 0.2f;
    // Applied after the darkening, so the lift shows on even and odd items alike: a value of 1
    // becomes 0.62, then 0.92 when hovered.
    if (hovered) c.v = std::min(c.v + 0.3f, 1.0f);
    return c;
}

}  // namespace qf
