/*
 * Tests the strip of largest items that a folder segment carries along its outer edge, from the
 * choice of items to the painted vertices. The early tests run the two steps by hand:
 * collect_band_sets turns the drawn items into per-node marks, then band_nodes reads those marks
 * to pick nodes for one segment. Later tests call build_bands, which writes the strip's range and
 * inner radius into the sector items and fills a shared list of band items that hit_test reads.
 * The last two paint into a windowless ImGui draw list and look for exact vertex colours. Sector
 * items refer to segments by index, so both arrays must be built together.
 */
#include "rings/largest_band.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "chart_fixture.h"
#include "headless_imgui.h"
#include "rings/chart_actions.h"
#include "rings/sunburst_painter.h"
#include "settings/settings.h"

namespace qf {
namespace {

using test::file;
using test::node_named;
constexpr float PI = std::numbers::pi_v<float>;

// The values fit three tenths of the ring's thickness, held between 4 and 11 points: 20 gives 6
// and 30 gives 9, while 10 would give 3 and is raised to 4, and 50 would give 15 and is cut to 11.
// A ring of no thickness still gets 4.
TEST(LargestBand, StripWidthFollowsTheRingWithinBounds) {
    const std::pair<float, float> cases[] = {{20, 6}, {10, 4}, {50, 11}, {0, 4}, {30, 9}};
    for (auto [thickness, width] : cases) EXPECT_FLOAT_EQ(band_strip_width(thickness), width) << thickness;
}

// Four nodes share a byte of marks: each keeps its own two bits, and the next frame's sets
// forget the last frame's nodes, also those of a larger tree shown before.
TEST(LargestBand, SetsMarkNeighbouringNodesApartAndForgetTheLastFrame) {
    // Only the node and its parent matter to the sets, so the angles, size and depth are fillers.
    const auto node_segment = [](std::uint32_t node, std::uint32_t parent) {
        return RingSegment{SegmentKind::Node, node, 0, 0.0, 0.1, 1, parent, 1};
    };
    // Pairs item i with segment i, as the sets are collected from the drawn items and reach the
    // segments through their indices.
    const auto items_for = [](std::size_t count) {
        std::vector<SectorItem> items(count);
        for (std::size_t i = 0; i < count; ++i) items[i].segment = static_cast<std::uint32_t>(i);
        return items;
    };
    // One object serves both frames on purpose: a fresh one for the second call would hide marks
    // left over from the first.
    BandSets sets;
    // Nodes 5 and 6 drawn, both children of 4; node 9 is a files segment's parent.
    const std::vector<RingSegment> first = {node_segment(5, 4), node_segment(6, 4),
                                            {SegmentKind::Files, NO_NODE, 0, 0.0, 0.1, 1, 9, 1}};
    // The 40 is the tree's node count, so 39 below is the last node of this frame.
    collect_band_sets(items_for(first.size()), first, 40, sets);
    struct Expect {
        std::uint32_t node;
        bool shown, expanded;
    };
    // A drawn node is marked shown and its parent expanded, two separate marks: 5 and 6 are shown
    // but not expanded, 4 the reverse. Nodes 3, 7 and 8 sit next to marked ones and would reveal a
    // mark that spilled over.
    const Expect after_first[] = {{3, false, false}, {4, false, true}, {5, true, false}, {6, true, false},
                                  {7, false, false}, {8, false, false}, {9, false, true}, {39, false, false}};
    for (const Expect& e : after_first) {
        EXPECT_EQ(sets.shown(e.node), e.shown) << e.node;
        EXPECT_EQ(sets.expanded(e.node), e.expanded) << e.node;
    }
    // A smaller tree next: node 7 under 6; nothing of the first frame stays.
    const std::vector<RingSegment> second = {node_segment(7, 6)};
    collect_band_sets(items_for(second.size()), second, 10, sets);
    // Node 6 changes from shown to expanded, so its old mark must go while a new one is set. Node
    // 1000 lies far past the ten nodes of this tree, and asking about it must answer false rather
    // than read out of range.
    const Expect after_second[] = {{4, false, false}, {5, false, false}, {6, false, true},
                                   {7, true, false},  {9, false, false}, {1000, false, false}};
    for (const Expect& e : after_second) {
        EXPECT_EQ(sets.shown(e.node), e.shown) << e.node;
        EXPECT_EQ(sets.expanded(e.node), e.expanded) << e.node;
    }
}

// /root holds "big" (four files and a lump) and "other"; sizes by name.
struct BandChart {
    // The tree comes first because the constructor body derives the sizes and the node index from
    // it.
    ScanRecord rec;
    // A plain copy of the sizes by node index, which a test may edit to hide nodes without
    // rebuilding the tree.
    std::vector<std::uint64_t> sizes;
    std::uint32_t big = 0;
    BandChart()
        : rec(test::record_of(make_folder_entry(
              "/root", {make_folder_entry("big", {file("a.bin", 40), file("b.bin", 30), file("c.bin", 20),
                                                  file("d.bin", 10), test::lump(5, 50)}),
                        make_folder_entry("other", {file("o.bin", 10)})}))) {
        sizes = test::plain_sizes(*rec.tree);
        big = node_named(*rec.tree, {"big"});
    }
    std::uint32_t child(const char* name) const { return node_named(*rec.tree, {"big", name}); }
    // The folder as a first-ring segment over half the circle. Its size is 150 bytes: 40, 30, 20
    // and 10 for the files and 50 for the lump.
    RingSegment segment() const { return {SegmentKind::Node, big, 0, 0.0, 0.5, sizes[big], 0, 1}; }
};

// An item on a ring 50 to 100 points from the centre over the right half of the circle.
SectorItem wide_item(float inner = 50, float outer = 100) {
    // The segment index keeps its default, which callers rely on to mean the first segment; an
    // item for another segment must set it.
    SectorItem it;
    it.start_angle = -PI / 2;
    it.end_angle = PI / 2;
    it.inner = inner;
    it.outer = outer;
    it.depth = 1;
    return it;
}

// Runs both selection steps for the first segment and its item only, so neither span may be empty.
// Further segments and items matter just through the marks they leave in the sets.
std::vector<std::uint32_t> nodes_of(const BandChart& c, const Settings& s, std::span<const RingSegment> segs,
                                    std::span<const SectorItem> items) {
    BandSets sets;
    // Must run before band_nodes, which would otherwise see no folder as expanded and no file as
    // already shown.
    collect_band_sets(items, segs, c.rec.tree->nodes.size(), sets);
    std::vector<std::uint32_t> out;
    band_nodes(*c.rec.tree, c.sizes, s, segs[0], items[0], sets, out);
    return out;
}

// The default settings take three direct items, so d.bin with 10 bytes is the one left out.
TEST(LargestBand, AnOuterFolderShowsItsLargestDirectItems) {
    const BandChart c;
    const Settings s;
    const RingSegment segs[] = {c.segment()};
    const SectorItem items[] = {wide_item()};
    // The lump is larger than every file but is never a band item.
    EXPECT_EQ(nodes_of(c, s, segs, items),
              (std::vector<std::uint32_t>{c.child("a.bin"), c.child("b.bin"), c.child("c.bin")}));

    // Once its children form the next ring, the folder has no band.
    const RingSegment expanded[] = {c.segment(), {SegmentKind::Node, c.child("a.bin"), 0, 0.0, 0.1, 40, c.big, 2}};
    // The second item lies on the next ring, from 100 to 150 points, and points at segment 1. The
    // same pair serves the small-items case below, where only the kind of segment 1 differs.
    const SectorItem two[] = {wide_item(), [] {
                                  SectorItem it = wide_item(100, 150);
                                  it.segment = 1;
                                  return it;
                              }()};
    EXPECT_TRUE(nodes_of(c, s, expanded, two).empty());

    // A next ring of only small items does not count as expanded.
    const RingSegment small[] = {c.segment(), {SegmentKind::SmallItems, NO_NODE, 5, 0.0, 0.5, 150, c.big, 2}};
    EXPECT_EQ(nodes_of(c, s, small, two).size(), 3u);
}

// Each case misses one condition while the others hold, so an empty result can be put down to that
// condition.
TEST(LargestBand, ThresholdsLeaveNarrowThinOrEmptySegmentsBare) {
    const BandChart c;
    const RingSegment segs[] = {c.segment()};
    Settings s;
    // A ring 9.9 points thick is refused and one of exactly 10 is accepted, which places the limit
    // at 10 with the limit itself included.
    const SectorItem thin[] = {wide_item(50, 59.9f)};
    EXPECT_TRUE(nodes_of(c, s, segs, thin).empty());
    const SectorItem thick_enough[] = {wide_item(50, 60)};
    EXPECT_FALSE(nodes_of(c, s, segs, thick_enough).empty());
    SectorItem narrow = wide_item();
    // Arc length is angle times radius: 0.399 radians at the outer radius of 100 is 39.9 points.
    narrow.end_angle = narrow.start_angle + 39.9f / 100.0f;  // outer arc just under 40 points
    EXPECT_TRUE(nodes_of(c, s, segs, {&narrow, 1}).empty());
    s.show_top = false;
    const SectorItem wide[] = {wide_item()};
    EXPECT_TRUE(nodes_of(c, s, segs, wide).empty());
    // Switched back on so that the count of zero alone empties the next result.
    s.show_top = true;
    s.top_n = 0;
    EXPECT_TRUE(nodes_of(c, s, segs, wide).empty());
    // Children all filtered out: nothing to show.
    BandChart hidden;
    for (std::uint32_t n : {hidden.child("a.bin"), hidden.child("b.bin"), hidden.child("c.bin"), hidden.child("d.bin")})
        hidden.sizes[n] = 0;
    // Fresh settings are needed here, since s still asks for zero items and would give an empty
    // result by itself. The lump keeps its 50 bytes, so the folder is not empty, but a lump can't
    // fill the band.
    EXPECT_TRUE(nodes_of(hidden, Settings{}, segs, wide).empty());
}

// Four files tie for three places, so the order among equals decides which one is dropped.
TEST(LargestBand, EqualSizesKeepTheTreeOrder) {
    const ScanRecord rec = test::record_of(make_folder_entry(
        "/root", {make_folder_entry("f", {file("x", 10), file("y", 10), file("z", 10), file("w", 10)})}));
    const auto sizes = test::plain_sizes(*rec.tree);
    const std::uint32_t f = node_named(*rec.tree, {"f"});
    const RingSegment segs[] = {{SegmentKind::Node, f, 0, 0.0, 1.0, 40, 0, 1}};
    const SectorItem items[] = {wide_item()};
    BandSets sets;
    collect_band_sets(items, segs, rec.tree->nodes.size(), sets);
    std::vector<std::uint32_t> out;
    band_nodes(*rec.tree, sizes, Settings{}, segs[0], items[0], sets, out);
    const auto& n = rec.tree->nodes[f];
    // The expected nodes are counted from the first child rather than looked up by name, so the
    // test follows whatever order the tree gave the equal files.
    EXPECT_EQ(out, (std::vector<std::uint32_t>{n.first_child, n.first_child + 1, n.first_child + 2}));
}

// The deep mode looks through sub-folders, where huge.bin would come first with 100 bytes. It is
// drawn on ring 3 already, so the two places go to mid.bin with 50 and small.bin with 20.
TEST(LargestBand, DeepFilesSkipsFilesShownAsTheirOwnSegment) {
    const ScanRecord rec = test::record_of(make_folder_entry(
        "/root", {make_folder_entry("top", {make_folder_entry("sub", {file("huge.bin", 100), file("mid.bin", 50)}),
                                            file("small.bin", 20), file("tiny.bin", 5)})}));
    const auto sizes = test::plain_sizes(*rec.tree);
    const std::uint32_t top = node_named(*rec.tree, {"top"}), huge = node_named(*rec.tree, {"top", "sub", "huge.bin"});
    // The drawn file's parent is "sub", not "top", so "top" does not count as expanded and may
    // still carry a band.
    const RingSegment segs[] = {{SegmentKind::Node, top, 0, 0.0, 1.0, sizes[top], 0, 1},
                                {SegmentKind::Node, huge, 0, 0.0, 0.5, 100, node_named(*rec.tree, {"top", "sub"}), 3}};
    SectorItem second = wide_item(150, 200);
    second.segment = 1;
    const SectorItem items[] = {wide_item(), second};
    Settings s;
    s.top_mode = TopMode::DeepFiles;
    s.top_n = 2;
    BandSets sets;
    collect_band_sets(items, segs, rec.tree->nodes.size(), sets);
    std::vector<std::uint32_t> out;
    band_nodes(*rec.tree, sizes, s, segs[0], items[0], sets, out);
    EXPECT_EQ(out, (std::vector<std::uint32_t>{node_named(*rec.tree, {"top", "sub", "mid.bin"}),
                                               node_named(*rec.tree, {"top", "small.bin"})}));
}

// Follows the angles from bytes to radians and then back from a pointer position to the item under
// it.
TEST(LargestBand, ItemsTakeTheirShareOfTheSegmentsAngle) {
    const BandChart c;
    std::vector<SectorItem> items = {wide_item()};
    const RingSegment segs[] = {c.segment()};
    std::vector<BandItem> bands;
    build_bands(items, segs, *c.rec.tree, c.sizes, Settings{}, bands);
    ASSERT_EQ(items[0].band_count, 3u);
    // The ring is 50 points thick, so the strip takes its upper bound of 11 and begins at radius
    // 89.
    EXPECT_FLOAT_EQ(items[0].band_inner, 100 - band_strip_width(50));
    // big holds 150 bytes over pi radians: a.bin 40, b.bin 30, c.bin 20.
    const float unit = PI / 150;
    EXPECT_NEAR(bands[0].start_angle, -PI / 2, 1e-6);
    EXPECT_NEAR(bands[0].end_angle, -PI / 2 + 40 * unit, 1e-5);
    EXPECT_NEAR(bands[1].end_angle, -PI / 2 + 70 * unit, 1e-5);
    EXPECT_NEAR(bands[2].end_angle, -PI / 2 + 90 * unit, 1e-5);

    // Hit test: inside the strip on b.bin, in the strip past the last item, below the strip.
    const ChartGeometry geo{200, 200, 180, 36, 30};
    const ChartRect rect{0, 0, 400, 400};
    const auto at = [&](float r, float theta) { return Point2{200 + r * std::cos(theta), 200 + r * std::sin(theta)}; };
    // The middle of b.bin, which covers bytes 40 to 70 of the folder's 150.
    const float b_mid = -PI / 2 + 55 * unit;
    HoverTarget hit = hit_test(items, geo, rect, at(97, b_mid), bands);
    EXPECT_EQ(hit.kind, HoverKind::Band);
    EXPECT_EQ(hit.node, c.child("b.bin"));
    EXPECT_EQ(hit.segment, 0u);
    // The three items end after 90 of 150 bytes, at a tenth of pi. A quarter of pi is beyond that,
    // so the bare rest of the strip belongs to the segment.
    EXPECT_EQ(hit_test(items, geo, rect, at(97, PI / 4), bands).kind, HoverKind::Segment);
    EXPECT_EQ(hit_test(items, geo, rect, at(80, b_mid), bands).kind, HoverKind::Segment);
    // Shrunk by the grow-in, the band shrinks with its segment.
    std::vector<SectorItem> half = {wide_item()};
    half[0].end_angle = 0;
    // The sweep is now half as wide, so a.bin's 40 bytes take the angle that 20 took before. The
    // band list is reused, so its old content must be replaced, not added to.
    build_bands(half, segs, *c.rec.tree, c.sizes, Settings{}, bands);
    EXPECT_NEAR(bands[0].end_angle, -PI / 2 + 20 * unit, 1e-5);
}

// A band item's colour starts from its node's own colour. The brightness is multiplied by 0.62 at
// even positions and by 0.5 at odd ones, saturation rises by 0.2, and hovering adds 0.3 to the
// brightness with a cap at 1.
TEST(LargestBand, ColoursAlternateAndBrightenOnHover) {
    const BandChart c;
    const auto& nodes = c.rec.tree->nodes;
    const std::uint32_t a = c.child("a.bin");
    const Hsva base = node_hsva(nodes, Palette::Rainbow, SegmentKind::Node, a, 0.3f, 1.0f);
    const Hsva even = band_item_hsva(nodes, Palette::Rainbow, a, 0.3f, 1.0f, 0, false, false);
    const Hsva odd = band_item_hsva(nodes, Palette::Rainbow, a, 0.3f, 1.0f, 1, false, false);
    EXPECT_FLOAT_EQ(even.v, base.v * 0.62f);
    EXPECT_FLOAT_EQ(odd.v, base.v * 0.5f);
    EXPECT_FLOAT_EQ(even.s, base.s + 0.2f);
    EXPECT_FLOAT_EQ(band_item_hsva(nodes, Palette::Rainbow, a, 0.3f, 1.0f, 1, false, true).v,
                    std::min(base.v * 0.5f + 0.3f, 1.0f));
    // The queued flag swaps the base for the queued colour, and the darkening by position still
    // applies: position 2 is even, hence 0.62.
    const Hsva red = band_item_hsva(nodes, Palette::Rainbow, a, 0.3f, 1.0f, 2, true, false);
    EXPECT_FLOAT_EQ(red.v, queued_hsva(nodes, SegmentKind::Node, a, 1.0f).v * 0.62f);
}

// The painted chart: a root with one folder of four files, on one ring so the folder is on
// the outermost ring and carries a band.
TEST(LargestBand, PaintedWithItsSegmentAndHoveredThroughThePainter) {
    const BandChart c;
    Settings s;
    s.rings = 1;
    const auto segments = build_view_layout(c.rec.tree->nodes, c.sizes, 0, 0, s);
    SunburstInput in;
    // The input points at the tree and the settings, so these locals must outlive the paint call.
    in.tree = c.rec.tree.get();
    in.sizes = c.sizes;
    in.segments = segments;
    in.settings = &s;
    const ChartRect rect{0, 0, 600, 600};
    const ChartGeometry geo = chart_geometry(rect, 1);
    // Repeats the layout outside the painter with the same pose, geometry and settings, so that
    // the test knows where the strip will land before it places the pointer.
    std::vector<SectorItem> items = sector_items(segments, in.pose, geo, 1, 1.0f, s.palette);
    std::vector<BandItem> bands;
    build_bands(items, segments, *c.rec.tree, c.sizes, s, bands);
    // The item count stands for "not found", which the assertion below catches before the index is
    // used.
    std::size_t big_item = items.size();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (segments[items[i].segment].node == c.big) big_item = i;
    ASSERT_LT(big_item, items.size());
    const SectorItem& it = items[big_item];
    ASSERT_EQ(it.band_count, 3u);
    const BandItem& second = bands[it.band_first + 1];
    // Halfway along the second item and halfway across the strip, as far from its edges as
    // possible.
    const float mid = (second.start_angle + second.end_angle) / 2, r = (it.band_inner + it.outer) / 2;
    in.pointer = Point2{geo.cx + r * std::cos(mid), geo.cy + r * std::sin(mid)};

    // Must exist before the draw list is asked for and stay alive while its vertices are read.
    test::HeadlessImGui imgui;
    ImDrawList* dl = imgui.list();
    const HoverTarget hover = paint_sunburst(dl, rect, in, rgb(20, 22, 26), rgb(230, 230, 230));
    ASSERT_EQ(hover.kind, HoverKind::Band);
    EXPECT_EQ(hover.node, second.node);
    const auto& nodes = c.rec.tree->nodes;
    // Painted colours are opaque here, so alpha is set to 1 before an exact comparison with each
    // vertex.
    const auto has_colour = [&](Hsva h) {
        h.a = 1.0f;
        const ImU32 col = to_imgui(hsva_to_color(h));
        for (const ImDrawVert& v : dl->VtxBuffer)
            if (v.col == col) return true;
        return false;
    };
    EXPECT_TRUE(has_colour(band_item_hsva(nodes, s.palette, bands[it.band_first].node, it.hue_arg, it.depth, 0, false, false)));
    EXPECT_TRUE(has_colour(band_item_hsva(nodes, s.palette, second.node, it.hue_arg, it.depth, 1, false, true)));
    // The plain colour of the hovered item must be absent: it is replaced by the brighter one, not
    // painted beneath it.
    EXPECT_FALSE(has_colour(band_item_hsva(nodes, s.palette, second.node, it.hue_arg, it.depth, 1, false, false)));
    EXPECT_TRUE(has_colour(band_item_hsva(nodes, s.palette, bands[it.band_first + 2].node, it.hue_arg, it.depth, 2, false, false)));
    // The hovered band item highlights its segment too.
    EXPECT_TRUE(has_colour(highlight_flat(node_hsva(nodes, s.palette, SegmentKind::Node, c.big, it.hue_arg, it.depth))));

    // What a click, a menu and a drag there refer to: a file zooms to its folder and is selected.
    const ChartClick click = click_action(hover, segments, nodes);
    EXPECT_EQ(click.zoom, c.big);
    EXPECT_EQ(click.select, second.node);
    EXPECT_EQ(menu_target_of(hover, segments, 0), second.node);
    EXPECT_EQ(drag_source_of(hover, segments, 0), second.node);
}

// A raised folder's band grows with it: the strip keeps its share of the grown thickness
// and the items spread over the grown angles.
TEST(LargestBand, GrowsWithARaisedSegment) {
    const BandChart c;
    Settings s;
    s.rings = 1;
    const auto segments = build_view_layout(c.rec.tree->nodes, c.sizes, 0, 0, s);
    const ChartRect rect{0, 0, 600, 600};
    const ChartGeometry geo = chart_geometry(rect, 1);
    std::vector<SectorItem> items = sector_items(segments, {}, geo, 1, 1.0f, s.palette);
    std::vector<BandItem> bands;
    build_bands(items, segments, *c.rec.tree, c.sizes, s, bands);
    // Points into the items, which must not be resized from here on.
    const SectorItem* big = nullptr;
    for (const SectorItem& it : items)
        if (segments[it.segment].node == c.big) big = &it;
    ASSERT_TRUE(big && big->band_count == 3);
    // A raise amount of 1 is the fully raised state, matching the 1.0 passed to grow_sector below.
    const std::pair<std::uint32_t, float> raised[] = {{c.big, 1.0f}};
    SunburstInput in;
    in.tree = c.rec.tree.get();
    in.sizes = c.sizes;
    in.segments = segments;
    in.settings = &s;
    in.chart_selection = c.big;
    in.raised = raised;
    test::HeadlessImGui imgui;
    ImDrawList* dl = imgui.list();
    paint_sunburst(dl, rect, in, rgb(20, 22, 26), rgb(230, 230, 230));
    Hsva first = band_item_hsva(c.rec.tree->nodes, s.palette, bands[big->band_first].node, big->hue_arg, big->depth, 0,
                                false, false);
    first.a = 1.0f;
    // Finds the first vertex in the first band item's colour; the strip's geometry starts there.
    int at = -1;
    for (int i = 0; i < dl->VtxBuffer.Size && at < 0; ++i)
        if (dl->VtxBuffer[i].col == to_imgui(hsva_to_color(first))) at = i;
    ASSERT_GE(at, 0);
    const GrownSector g = grow_sector(*big, 1.0f, geo.hole);
    // The strip grows by a quarter, so a resting width of 11 would become 13.75, measured inwards
    // from the grown outer edge. It may not reach below the segment's own inner edge.
    const float band_inner = std::max(g.outer - 1.25f * (big->outer - big->band_inner), g.inner);
    // The first vertex: the grown strip's inner edge at the grown start angle.
    const ImVec2 p = dl->VtxBuffer[at].pos;
    EXPECT_NEAR(std::hypot(p.x - geo.cx, p.y - geo.cy), band_inner, 1e-2);
    EXPECT_NEAR(std::atan2(p.y - geo.cy, p.x - geo.cx), g.a0, 1e-4);
    // Vertices come in pairs, inner edge then outer edge, so the next one lies on the grown outer
    // radius.
    const ImVec2 q = dl->VtxBuffer[at + 1].pos;
    EXPECT_NEAR(std::hypot(q.x - geo.cx, q.y - geo.cy), g.outer, 1e-2);
}

}  // namespace
}  // namespace qf
