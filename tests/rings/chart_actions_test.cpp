/*
 * Checks what a click, a menu and a drag act on for a given hover target, and when the chart's
 * layout root may catch up with the focus. The first two tests pair a real tree with hand-written
 * ring segments, so the expected node indices come from the tree while the hover targets index the
 * segment list. The last test drives a ViewState through selection, navigation and settling, in
 * that order.
 */
#include "rings/chart_actions.h"

#include <gtest/gtest.h>

#include "chart_fixture.h"
#include "rings/view_state.h"
#include "settings/settings.h"

namespace qf {
namespace {

TEST(ChartActions, ClicksMenusAndDragsFollowTheHoverTarget) {
    const ScanRecord rec = test::record_of(make_folder_entry(
        "/root", {make_folder_entry("dir", {test::file("in.txt", 5)}), test::file("f.txt", 4), test::lump(3, 2)}));
    const ScanTree& tree = *rec.tree;
    const std::uint32_t dir = test::node_named(tree, {"dir"}), f = test::node_named(tree, {"f.txt"}),
                        lump = test::node_named(tree, {"smaller files"});
    // The last segment stands for the loose files of dir: it has NO_NODE as its node and names dir
    // separately. Click and menu fall back on dir, but a drag finds nothing to take.
    const std::vector<RingSegment> segs = {
        {SegmentKind::Node, dir, 0, 0, 0.5, 5, 0, 1},
        {SegmentKind::Node, f, 0, 0.5, 0.8, 4, 0, 1},
        {SegmentKind::Node, lump, 0, 0.8, 1, 2, 0, 1},
        {SegmentKind::Files, NO_NODE, 1, 0, 0.5, 5, dir, 2},
    };
    const std::uint32_t focus = 0;
    struct Case {
        HoverTarget hover;
        bool up;
        std::optional<std::uint32_t> zoom, select, menu, drag;
    };
    // The values after the hover target are up, zoom, select, menu and drag. A folder zooms to
    // itself and selects nothing, while f.txt zooms to its parent, node 0, and is itself selected.
    const Case cases[] = {
        {{}, false, {}, {}, {}, {}},
        {{HoverKind::Centre, 0, 0}, true, {}, {}, focus, focus},
        {{HoverKind::Segment, 0, 0}, false, dir, {}, dir, dir},
        {{HoverKind::Segment, 1, 1}, false, 0u, f, f, f},
        {{HoverKind::Segment, 2, 2}, false, 0u, lump, lump, lump},
        {{HoverKind::Segment, 3, 3}, false, dir, {}, dir, {}},
    };
    for (const Case& c : cases) {
        const ChartClick click = click_action(c.hover, segs, tree.nodes);
        EXPECT_EQ(click.up, c.up) << c.hover.segment;
        EXPECT_EQ(click.zoom, c.zoom) << c.hover.segment;
        EXPECT_EQ(click.select, c.select) << c.hover.segment;
        EXPECT_EQ(menu_target_of(c.hover, segs, focus), c.menu) << c.hover.segment;
        EXPECT_EQ(drag_source_of(c.hover, segs, focus), c.drag) << c.hover.segment;
    }
}

TEST(ChartActions, BandItemsActLikeTheirNodes) {
    const ScanRecord rec = test::record_of(make_folder_entry(
        "/root", {make_folder_entry("dir", {make_folder_entry("sub", {test::file("x", 3)}), test::file("in.txt", 5)})}));
    const ScanTree& tree = *rec.tree;
    const std::uint32_t dir = test::node_named(tree, {"dir"}), sub = test::node_named(tree, {"dir", "sub"}),
                        in = test::node_named(tree, {"dir", "in.txt"});
    // One segment covers the whole ring with dir's 8 bytes (3 in sub, 5 in in.txt). Both band
    // targets point at this segment, so the node in the target has to decide the result, not the
    // segment's own node.
    const std::vector<RingSegment> segs = {{SegmentKind::Node, dir, 0, 0, 1, 8, 0, 1}};
    // A folder in the band zooms to it; a file zooms to its folder and is selected.
    const HoverTarget on_sub{HoverKind::Band, 0, 0, sub}, on_file{HoverKind::Band, 0, 0, in};
    EXPECT_EQ(click_action(on_sub, segs, tree.nodes).zoom, sub);
    EXPECT_FALSE(click_action(on_sub, segs, tree.nodes).select);
    EXPECT_EQ(click_action(on_file, segs, tree.nodes).zoom, dir);
    EXPECT_EQ(click_action(on_file, segs, tree.nodes).select, in);
    EXPECT_EQ(menu_target_of(on_sub, segs, 0), sub);
    EXPECT_EQ(drag_source_of(on_file, segs, 0), in);
}

TEST(ChartActions, TheLayoutRootReturnsToTheFocusWhenEverythingHasSettled) {
    std::vector<ScanRecord> scans;
    scans.push_back(test::record_of(make_folder_entry(
        "/root", {make_folder_entry("a", {make_folder_entry("b", {test::file("x", 5)})}), test::file("y", 1)})));
    Settings settings;
    ViewState view;
    select_scan(view, scans, settings, Filter{}, 0, 0, 0.0);
    const std::uint32_t b = test::node_named(*scans[0].tree, {"a", "b"});
    navigate_to(view, scans, settings, b, 5.0, true);
    // Navigation moves the focus to b but leaves the layout at node 0; without that gap the calls
    // below would have nothing to settle.
    ASSERT_EQ(view.layout_root, 0u);
    EXPECT_FALSE(settle_layout_root(view, 1.0f, true));   // still zooming
    EXPECT_FALSE(settle_layout_root(view, 0.5f, false));  // still growing in
    EXPECT_TRUE(settle_layout_root(view, 1.0f, false));
    EXPECT_EQ(view.layout_root, b);
    // A key kept from before would belong to the layout of the old root.
    EXPECT_FALSE(view.layout_cache.key);
}

}  // namespace
}  // namespace qf
