/*
 * Tests how the ring chart's view follows selection, zooming, history, filters and time. The
 * fixture holds two scan records, settings, a filter and a view; the tests change these and pass
 * them to free functions that keep their state in the view. A changed filter is announced by
 * setting sizes_dirty and takes effect once a refilter has taken the new tables, while a raised
 * generation on a record is noticed without the flag. Times are passed in as plain numbers, so
 * animations can be checked without waiting for them.
 */
#include "rings/view_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "chart_fixture.h"
#include "support/refilter_and_take.h"
#include "rings/view_layout.h"
#include "settings/settings.h"

namespace qf {
namespace {

using test::file;

// /root
//   a (600): a1 (400: x 300, y 100), a2 (200: z)
//   b (300): b1 (300: w)
//   note.txt (100)
ScanEntry small_tree() {
    // The file sizes add up to 1000, so a node's share of the full circle is its size over 1000:
    // 0.6 for a, 0.3 for b. The colour, zoom and filter tests rely on these round fractions.
    return make_folder_entry(
        "/root",
        {make_folder_entry("a", {make_folder_entry("a1", {file("x.jpg", 300), file("y.txt", 100)}),
                                 make_folder_entry("a2", {file("z.txt", 200)})}),
         make_folder_entry("b", {make_folder_entry("b1", {file("w.txt", 300)})}), file("note.txt", 100)});
}

// Both records are built from equal trees, so switching between them changes the scan but not the
// sizes.
struct Nav : ::testing::Test {
    std::vector<ScanRecord> scans;
    Settings settings;
    Filter filter;
    ViewState view;
    Nav() {
        scans.push_back(test::record_of(small_tree(), 11));
        scans.push_back(test::record_of(small_tree(), 12));
    }
    // Looks the names up in the first record's tree, so an index obtained here is out of date once
    // that tree is replaced.
    std::uint32_t node(std::initializer_list<std::string_view> names) const {
        return test::node_named(*scans[0].tree, names);
    }
    // The result tells whether a different scan came into view: true for the first selection,
    // false when the scan is already shown.
    bool select(std::uint32_t n = 0, double now = 1.0) { return select_scan(view, scans, settings, filter, 0, n, now); }
    void go(std::uint32_t n, double now = 2.0) { navigate_to(view, scans, settings, n, now, true); }
};

TEST_F(Nav, SelectScanBeyondTheListChangesNothing) {
    // Index 2 is one past the last record. The view must stay as built, which leaves current_tree
    // with nothing to return but null.
    EXPECT_FALSE(select_scan(view, scans, settings, filter, 2, 0, 1.0));
    EXPECT_FALSE(view.current_scan);
    EXPECT_FALSE(view.showing_rings);
    EXPECT_EQ(current_tree(view, scans), nullptr);
}

TEST_F(Nav, SelectScanCentresOnFoldersOnly) {
    struct Case {
        std::uint32_t asked;
        std::uint32_t focus;
    };
    // A folder becomes the focus; a file, or an index past the last node, falls back to the root,
    // node 0. The view is rebuilt for each case because selecting the scan already shown would
    // return false.
    for (const Case c : {Case{node({"a", "a1"}), node({"a", "a1"})}, Case{node({"note.txt"}), 0},
                         Case{9999, 0}}) {
        view = ViewState{};
        EXPECT_TRUE(select_scan(view, scans, settings, filter, 0, c.asked, 3.0));
        EXPECT_EQ(view.focus, c.focus) << c.asked;
        EXPECT_EQ(view.layout_root, c.focus);
        EXPECT_TRUE(view.showing_rings);
        EXPECT_EQ(view.view_reset_time, 3.0);
        EXPECT_EQ(view.filtered_sizes.size(), scans[0].tree->nodes.size());
        EXPECT_EQ(view.filtered_sizes[0], 1000u);
    }
}

TEST_F(Nav, SelectingTheSameScanAtTheRootKeepsColoursButDropsHistory) {
    select();
    go(node({"a"}));
    go(node({"a", "a1"}));
    ASSERT_FALSE(view.color_positions.empty());
    // The scan is already shown, so this only returns to the root: the view jumps there without a
    // zoom, and the colours fixed by the two zooms survive.
    EXPECT_FALSE(select(0, 5.0));
    EXPECT_EQ(view.focus, 0u);
    EXPECT_TRUE(view.view_history.empty());
    EXPECT_FALSE(view.color_positions.empty());
    EXPECT_FALSE(animate_view(view.view_transition, 5.0, true).running);
    // Another scan resets the colours too.
    EXPECT_TRUE(select_scan(view, scans, settings, filter, 1, 0, 6.0));
    EXPECT_TRUE(view.color_positions.empty());
}

TEST_F(Nav, ZoomingOrShowingAnotherScanOrNodeForgetsTheHoverAndTheMenuTarget) {
    select();
    // Called again before each step, since the step before has already cleared both values.
    const auto point_at = [&] {
        view.chart_hover = node({"b"});
        view.menu_target = node({"b"});
    };
    const auto forgotten = [&] { return !view.chart_hover && !view.menu_target; };
    point_at();
    go(node({"a"}));
    EXPECT_TRUE(forgotten()) << "navigate_to";
    point_at();
    navigate_up(view, scans, settings, 3.0);
    EXPECT_TRUE(forgotten()) << "navigate_up";
    point_at();
    EXPECT_TRUE(select_scan(view, scans, settings, filter, 1, 0, 4.0));
    EXPECT_TRUE(forgotten()) << "another scan";
    point_at();
    // The index is looked up in the second tree because that scan is now the one shown.
    EXPECT_FALSE(select_scan(view, scans, settings, filter, 1, test::node_named(*scans[1].tree, {"b"}), 5.0));
    EXPECT_TRUE(forgotten()) << "the same scan at another node";
}

TEST_F(Nav, ZoomsThatDoNotApplyAreIgnored) {
    select();
    go(node({"a"}));
    const auto history = view.view_history;
    const ViewTransition tr = view.view_transition;
    // The current focus and two files: none gives anything to zoom into. The unchanged start_time
    // shows that the earlier transition was not restarted at 3.0.
    for (std::uint32_t n : {node({"a"}), node({"note.txt"}), node({"a", "a1", "x.jpg"})}) {
        go(n, 3.0);
        EXPECT_EQ(view.focus, node({"a"}));
        EXPECT_EQ(view.view_history, history);
        EXPECT_EQ(view.view_transition.start_time, tr.start_time);
    }
    // A folder the filter hides.
    filter.min_size = 250;
    view.sizes_dirty = true;
    test::refilter_and_take(view, scans, settings, filter, 4.0);
    go(node({"a", "a2"}), 5.0);
    EXPECT_EQ(view.focus, node({"a"}));
}

TEST_F(Nav, HistoryKeepsTheLatest64Foci) {
    select();
    const std::uint32_t a = node({"a"}), b = node({"b"});
    // The targets alternate because a zoom to the current focus is ignored. Each zoom stores the
    // focus it leaves, so 65 zooms store 65 entries, one over the limit, and the oldest drops off.
    // The last zoom, i = 64, goes from b to a and therefore stores b.
    for (int i = 0; i < 65; ++i) go(i % 2 == 0 ? a : b, 2.0 + i);
    ASSERT_EQ(view.view_history.size(), MAX_VIEW_HISTORY);
    EXPECT_EQ(view.view_history.front(), a);  // the root, the first focus, is gone
    EXPECT_EQ(view.view_history.back(), b);
}

TEST_F(Nav, ZoomingInFixesTheClickedSegmentsColour) {
    select();
    const std::uint32_t a = node({"a"}), a1 = node({"a", "a1"});
    go(a1);  // from the root: the middle of its span, 0.2
    EXPECT_NEAR(view.color_positions.at(a1), 0.2f, 1e-6);
    navigate_back(view, scans, settings, 3.0);
    // Cleared so that a1 gets its position by way of a this time, not from the earlier zoom
    // straight from the root.
    view.color_positions.clear();
    go(a);  // a spans [0, 0.6]: middle 0.3
    EXPECT_NEAR(view.color_positions.at(a), 0.3f, 1e-6);
    go(a1);  // a1 starts at the start of a: 0.3 + 0.3 * 0
    EXPECT_NEAR(view.color_positions.at(a1), 0.3f, 1e-6);
    const std::uint32_t a2 = node({"a", "a2"});
    // On the ring a spans 0 to 0.6 and a2 0.4 to 0.6, so the offset is 0.4 / 0.6 and the step 0.3
    // * 2/3 = 0.2. The sum stays below 1, so wrapping and straight palettes agree here.
    go(a);
    go(a2);  // a2 starts two thirds into a: 0.3 + 0.2
    EXPECT_NEAR(view.color_positions.at(a2), 0.5f, 1e-6);
}

// The colour position by one node_span per level, as a slow reference.
float reference_position(const ViewState& view, const ScanTree& tree, const Settings& s, std::uint32_t n) {
    if (n == 0) return 0.0f;
    // A position fixed by a zoom wins over a derived one. The same holds for the ancestors on the
    // way down, where the walk goes on from the fixed value.
    if (view.color_positions.contains(n)) return view.color_positions.at(n);
    // The path runs from the root down to n, so path[1] is the top level node. The root itself has
    // returned above, which keeps that index in range.
    const auto path = ancestors(tree.nodes, n);
    auto span = node_span(tree.nodes, view.filtered_sizes, path[1], s.lump_files_over_dirs);
    float pos = view.color_positions.contains(path[1]) ? view.color_positions.at(path[1])
                                                       : static_cast<float>((span.first + span.second) / 2);
    for (std::size_t i = 2; i < path.size(); ++i) {
        const auto next = node_span(tree.nodes, view.filtered_sizes, path[i], s.lump_files_over_dirs);
        if (view.color_positions.contains(path[i])) {
            pos = view.color_positions.at(path[i]);
        } else {
            // The offset tells where the child starts within its parent's span, from 0 to 1. The
            // floor of 1e-12 avoids a division by zero when the parent has no width, and the clamp
            // absorbs rounding.
            const auto r = static_cast<float>(
                std::clamp((next.first - span.first) / std::max(span.second - span.first, 1e-12), 0.0, 1.0));
            // The rainbow wraps around: 0.9 with r = 0.5 gives 1.05 and so 0.05. The other
            // palettes have two separate ends, so near the top the step turns downwards and 0.9
            // gives 0.75. The test uses the full step of 0.3, not the child's own, so that all
            // children of one parent move the same way.
            if (s.palette == Palette::Rainbow) pos = std::fmod(pos + 0.3f * r, 1.0f);
            else pos = pos + 0.3f <= 1.0f ? pos + 0.3f * r : std::max(pos - 0.3f * r, 0.0f);
        }
        span = next;
    }
    return pos;
}

TEST_F(Nav, ColourPositionsMatchTheLevelByLevelRule) {
    // The fixed seed makes a failure repeatable.
    std::mt19937 rng(3);
    for (Palette palette : {Palette::Rainbow, Palette::Ocean}) {
        settings.palette = palette;
        // The view is reset along with the tree, because its focus, history and colour positions
        // refer to nodes by index and would point at unrelated nodes of the new tree.
        scans[0] = test::record_of(test::random_tree(rng, 6), 21);
        view = ViewState{};
        select();
        const ScanTree& tree = *scans[0].tree;
        // Zoom along a few folders so that some positions are fixed.
        for (std::uint32_t n = 1; n < tree.nodes.size() && n < 40; n += 7) go(n, 2.0 + n);
        // The zooms above skip files, so only folders met by the stride of 7 can have a fixed
        // position. The other nodes are derived, which puts both kinds into the comparison.
        for (std::uint32_t n = 0; n < tree.nodes.size(); ++n) {
            ASSERT_NEAR(node_color_position(view, scans, settings, n), reference_position(view, tree, settings, n),
                        1e-6)
                << n;
        }
    }
}

TEST_F(Nav, BackSkipsEntriesTheFilterHid) {
    select();
    const std::uint32_t a = node({"a"}), a2 = node({"a", "a2"}), b = node({"b"});
    // These three zooms leave the history as root, a, a2, with b in focus.
    go(a);
    go(a2);
    go(b);
    filter.min_size = 250;  // hides a2 (200 bytes)
    view.sizes_dirty = true;
    test::refilter_and_take(view, scans, settings, filter, 5.0);
    // The last entry, a2, has no size left, so it is discarded and a is taken instead. That leaves
    // only the root in the history.
    navigate_back(view, scans, settings, 6.0);
    EXPECT_EQ(view.focus, a);
    EXPECT_EQ(view.view_history, std::vector<std::uint32_t>{0});
    // Nothing usable left: the history ends empty and the view stays.
    view.view_history = {a2, a};
    // The filter hides a2, and a is already the focus, so neither entry is a move and both are
    // used up.
    navigate_back(view, scans, settings, 7.0);
    EXPECT_EQ(view.focus, a);
    EXPECT_TRUE(view.view_history.empty());
}

TEST_F(Nav, UpGoesToTheParentAndStopsAtTheRoot) {
    select();
    // At the root there is no parent to go to, and the selection must survive such a call. The
    // move further down that does happen clears it.
    view.chart_selection = node({"note.txt"});
    navigate_up(view, scans, settings, 2.0);
    EXPECT_EQ(view.focus, 0u);
    EXPECT_EQ(view.chart_selection, node({"note.txt"}));
    go(node({"a", "a1"}));
    view.chart_selection = node({"a", "a1", "x.jpg"});
    navigate_up(view, scans, settings, 3.0);
    EXPECT_EQ(view.focus, node({"a"}));
    EXPECT_FALSE(view.chart_selection);
    // The zoom goes from a1 to its parent, and a holds both ends of it, so the layout need not
    // start at the scan's root.
    EXPECT_EQ(view.layout_root, node({"a"}));
}

TEST_F(Nav, AFilterHidingTheFocusLiftsItWithoutAnimation) {
    select();
    go(node({"a", "a2"}), 2.0);
    filter.min_size = 250;
    view.sizes_dirty = true;
    // With a2 empty, the focus climbs to a, which still has x.jpg with 300 bytes to show. The view
    // is placed there at once and view_reset_time takes the time of this refilter.
    test::refilter_and_take(view, scans, settings, filter, 10.0);
    EXPECT_EQ(view.focus, node({"a"}));
    EXPECT_EQ(view.layout_root, node({"a"}));
    EXPECT_FALSE(animate_view(view.view_transition, 10.0, true).running);
    EXPECT_EQ(view.view_reset_time, 10.0);
}

TEST_F(Nav, AZoomStartedDuringAnotherStartsFromThePoseOnScreen) {
    settings.anim_secs = 1.0f;
    select();
    go(node({"a"}), 10.0);
    // At 10.5 the one second zoom is halfway. The next zoom must start from this pose, as starting
    // from the finished pose of a would make the picture jump.
    const ViewPose mid = animate_view(view.view_transition, 10.5, true).pose;
    go(node({"b"}), 10.5);
    EXPECT_EQ(view.view_transition.from, mid);
    EXPECT_EQ(view.view_transition.duration, 1.0);
    // The only folder holding both a and b is the scan's root, so the layout has to start there.
    EXPECT_EQ(view.layout_root, 0u);
}

TEST_F(Nav, AnimationTimesThatAreNotPositiveNumbersMeanNoAnimation) {
    // Positive infinity would pass a plain check for values above zero and give a zoom that never
    // ends; NaN fails such comparisons altogether.
    for (float secs : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()}) {
        settings.anim_secs = secs;
        view = ViewState{};
        select();
        go(node({"a"}), 4.0);
        EXPECT_EQ(view.view_transition.duration, 0.0) << secs;
        const AnimatedPose shown = animate_view(view.view_transition, 4.0, true);
        EXPECT_FALSE(shown.running) << secs;
        EXPECT_EQ(shown.pose, view_target(view, scans, settings, node({"a"}))) << secs;
        // The focus a holds 600 of the 1000 bytes.
        EXPECT_DOUBLE_EQ(shown.pose.end - shown.pose.start, 0.6) << secs;
        // The raise of a selection settles in the same frame.
        const RaiseFrame raise = step_raise_anims(view.raise_anims, node({"a", "a1"}), 4.0, secs);
        EXPECT_FALSE(raise.moving) << secs;
        ASSERT_EQ(raise.raised.size(), 1u);
        // Fully raised in its first step, whereas with a positive time the first step is at 0.
        EXPECT_EQ(raise.raised[0].second, 1.0f);
    }
}

TEST_F(Nav, ChangedRemovedMarksRefreshSizesAndLayout) {
    select();
    // The first call builds the layout and the second finds nothing changed, which is the baseline
    // for what follows.
    ASSERT_TRUE(refresh_layout_cache(view, scans, settings));
    EXPECT_FALSE(refresh_layout_cache(view, scans, settings));
    // Moving "b" to the trash marks it removed and raises the record's generation; nobody
    // told the view, yet its sizes and its layout follow.
    scans[0].removed.assign(scans[0].tree->nodes.size(), 0);
    // The marks run parallel to the tree's nodes, and those below b are set along with b itself.
    scans[0].removed[node({"b"})] = 1;
    scans[0].removed[node({"b", "b1"})] = 1;
    scans[0].removed[node({"b", "b1", "w.txt"})] = 1;
    ++scans[0].generation;
    // sizes_dirty is not set here, so the raised generation alone has to bring about new sizes:
    // 1000 less the 300 of w.txt.
    test::refilter_and_take(view, scans, settings, filter, 3.0);
    EXPECT_EQ(view.filtered_sizes[0], 700u);
    ASSERT_TRUE(refresh_layout_cache(view, scans, settings));
    for (const RingSegment& s : *view.layout_cache.segments) EXPECT_NE(s.node, node({"b"}));
}

TEST_F(Nav, TotalSizesFollowTheFilterAndAreSharedWhileNoneIsOn) {
    select();
    const std::uint64_t whole = view.filtered_sizes[0];
    ASSERT_GT(whole, 250u);
    EXPECT_TRUE(view.unfiltered_sizes.empty()) << "no copy while the totals equal the filtered sizes";
    // Comparing addresses proves that the table is shared; equal values would not.
    EXPECT_EQ(total_sizes(view).first, view.filtered_sizes.first.get());
    EXPECT_TRUE(view.filtered_sizes.in_nodes()) << "no table at all while the scanned sizes are shown";
    EXPECT_EQ(view.filtered_sizes[0], scans[0].tree->nodes[0].size);
    // A filter on: the totals stay whole while the filtered sizes shrink.
    filter.min_size = 250;
    view.sizes_dirty = true;
    test::refilter_and_take(view, scans, settings, filter, 3.0);
    // Only x.jpg and w.txt reach 250 bytes, so 600 of the 1000 are left in the filtered sizes.
    EXPECT_LT(view.filtered_sizes[0], whole);
    EXPECT_EQ(total_sizes(view)[0], whole);
    // Removed items leave both.
    scans[0].removed.assign(scans[0].tree->nodes.size(), 0);
    scans[0].removed[node({"note.txt"})] = 1;
    ++scans[0].generation;
    test::refilter_and_take(view, scans, settings, filter, 4.0);
    // Unlike an item that a filter hides, a removed one leaves the totals too: 1000 less note.txt
    // is 900.
    const std::uint64_t without_note = total_sizes(view)[0];
    EXPECT_LT(without_note, whole);
    // The filter off again: the copy goes and the totals read the same.
    filter = Filter{};
    view.sizes_dirty = true;
    test::refilter_and_take(view, scans, settings, filter, 5.0);
    EXPECT_TRUE(view.unfiltered_sizes.empty());
    EXPECT_EQ(total_sizes(view)[0], without_note);
    // The sizes stored in the nodes still include note.txt, so they cannot be shown directly even
    // with no filter on.
    EXPECT_FALSE(view.filtered_sizes.in_nodes()) << "a removed item makes a table";
}

TEST_F(Nav, HiddenSpaceShownCountsInTheFilteredSizesButNotInTheTotals) {
    ScanEntry disk = small_tree();
    ScanEntry space;
    space.kind = NodeKind::Space;
    space.name = std::string(SPACE_NODE_NAME);
    space.size = 5000;
    disk.children.push_back(std::move(space));
    scans[0] = test::record_of(std::move(disk), 11);
    select();
    // The space entry makes the two sizes differ, 6000 against 1000, although the filter hides
    // nothing.
    EXPECT_EQ(view.filtered_sizes[0], total_sizes(view)[0] + 5000);
    settings.show_hidden = false;
    view.sizes_dirty = true;
    test::refilter_and_take(view, scans, settings, filter, 3.0);
    EXPECT_EQ(view.filtered_sizes[0], total_sizes(view)[0]);
    // With the entry hidden, both sizes read the same again and a separate copy has no use.
    EXPECT_TRUE(view.unfiltered_sizes.empty());
}

// A filter change on the tree already shown: the frame that asks keeps the old tables and
// layout, a worker makes the new ones and wakes the window, and the first frame after that
// takes them. A second change before the answer replaces the first; the answer matches the
// last filter.
TEST_F(Nav, NewTablesAreMadeOnAWorkerWhileTheOldOnesStayOnScreen) {
    select();
    ASSERT_TRUE(refresh_layout_cache(view, scans, settings));
    // Kept so that its pointer can be compared with the one in the view at each later step.
    const SharedSizes old_sizes = view.filtered_sizes;
    const std::uint64_t old_generation = view.filter_generation;
    // Atomic because the worker thread raises it while the test thread polls it.
    std::atomic<int> wakes{0};
    RepaintHandle repaint;
    repaint.connect([&] { ++wakes; });

    filter.min_size = 250;
    view.sizes_dirty = true;
    refilter_sizes(view, scans, settings, filter, 3.0, repaint);
    EXPECT_TRUE(view.sizes_job) << "asked of a worker";
    filter.min_size = 150;  // changed again before the answer
    view.sizes_dirty = true;
    refilter_sizes(view, scans, settings, filter, 3.1, repaint);
    EXPECT_EQ(view.filtered_sizes.first, old_sizes.first) << "the old tables stay until the new ones are in";
    EXPECT_EQ(view.filter_generation, old_generation);
    EXPECT_FALSE(refresh_layout_cache(view, scans, settings)) << "and so does the layout";

    // Waits up to about 30 seconds in steps of a millisecond and stops at the first wake, so a
    // slow machine delays the test instead of failing it.
    for (int i = 0; i < 30000 && wakes.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(wakes.load(), 0) << "the worker asks for a frame when its tables are in";
    EXPECT_EQ(view.filtered_sizes.first, old_sizes.first) << "taken by a frame, not by the worker";
    refilter_sizes(view, scans, settings, filter, 4.0, repaint);
    EXPECT_FALSE(view.sizes_job);
    // One step up for two filter changes: the tables of the replaced request were never taken.
    EXPECT_EQ(view.filter_generation, old_generation + 1);
    EXPECT_EQ(view.view_reset_time, 4.0);
    // min 150: a2's z (200) and the others over 150 stay; y (100) and note (100) go.
    EXPECT_EQ(view.filtered_sizes[node({"a", "a2"})], 200u);
    EXPECT_EQ(view.filtered_sizes[node({"note.txt"})], 0u);
    // The sum of x (300), z (200) and w (300).
    EXPECT_EQ(view.filtered_sizes[0], 800u);
    EXPECT_TRUE(refresh_layout_cache(view, scans, settings));
    // Up to date: nothing more is asked.
    refilter_sizes(view, scans, settings, filter, 5.0, repaint);
    EXPECT_FALSE(view.sizes_job);
    // The callback refers to the local counter, so the link is cut before the counter goes away.
    repaint.disconnect();
}

// Tables of another tree fit nothing of the new one: a tree swapped in is sized in the frame
// that first shows it, and an answer still on its way for the old tree is dropped.
TEST_F(Nav, ATreeSwappedInIsSizedAtOnceAndAnOldAnswerIsDropped) {
    select();
    // Nothing is connected to it, as this test does not wait for the worker's answer.
    const RepaintHandle repaint;
    filter.min_size = 250;
    view.sizes_dirty = true;
    refilter_sizes(view, scans, settings, filter, 3.0, repaint);
    ASSERT_TRUE(view.sizes_job);
    // The new tree has the same shape and sizes as the old one, so a count of nodes would not
    // reveal the swap.
    scans[0].tree = scans[1].tree;
    ++scans[0].generation;
    refilter_sizes(view, scans, settings, filter, 4.0, repaint);
    EXPECT_FALSE(view.sizes_job);
    ASSERT_EQ(view.filtered_sizes.size(), scans[1].tree->nodes.size());
    EXPECT_EQ(view.filtered_sizes[0], 600u) << "x (300) and w (300) pass the filter";
}

TEST_F(Nav, LayoutKeyFollowsTheSettingsItReads) {
    select();
    refresh_layout_cache(view, scans, settings);
    settings.anim_secs = 0.3f;  // not part of the layout
    EXPECT_FALSE(refresh_layout_cache(view, scans, settings));
    settings.rings = 4'000'000'000u;  // stored as is, laid out as ten rings
    EXPECT_TRUE(refresh_layout_cache(view, scans, settings));
    // This is also laid out as ten rings. The layout counts as unchanged only if the comparison
    // uses the number of rings laid out, not the stored one.
    settings.rings = 4'000'000'001u;
    EXPECT_FALSE(refresh_layout_cache(view, scans, settings));
    settings.min_angle_deg = 1.0f;
    EXPECT_TRUE(refresh_layout_cache(view, scans, settings));
    // A changed lump threshold puts the view at the focus without a zoom.
    go(node({"a"}), 10.0);
    // Brings the layout up to date with the new focus, so that the lump setting is the only
    // difference at the next call.
    refresh_layout_cache(view, scans, settings);
    settings.lump_files_over_dirs = 0;
    EXPECT_TRUE(refresh_layout_cache(view, scans, settings));
    // The zoom to a started at this very time and would still be running had the refresh not ended
    // it.
    EXPECT_FALSE(animate_view(view.view_transition, 10.0, true).running);
}

TEST(RaiseAnim, SelectionRisesAndTheOldOneSinks) {
    std::vector<RaiseAnim> anims;
    const float secs = 0.4f;  // 0.35 * 0.4 = 0.14 s
    RaiseFrame f = step_raise_anims(anims, 5u, 0.0, secs);
    // The new entry exists but has height 0, so there is motion to draw next although nothing is
    // raised yet.
    EXPECT_TRUE(f.moving);
    EXPECT_TRUE(f.raised.empty());  // 0 at the start
    f = step_raise_anims(anims, 5u, 0.07, secs);
    ASSERT_EQ(f.raised.size(), 1u);
    // At 0.07 of 0.14 s the cubic ease out gives 1 - (1 - 0.5)³ = 0.875.
    EXPECT_NEAR(f.raised[0].second, 1.0f - 0.125f, 1e-6);
    // By now 5 has long reached the top. It starts to sink only with this call, so it is still
    // listed at full height.
    f = step_raise_anims(anims, 7u, 1.0, secs);
    ASSERT_EQ(anims.size(), 2u);
    EXPECT_EQ(f.raised.size(), 1u);  // 5 is still up, 7 starts at 0
    f = step_raise_anims(anims, 7u, 2.0, secs);
    ASSERT_EQ(anims.size(), 1u);  // 5 settled at 0 and was dropped
    EXPECT_EQ(anims[0].node, 7u);
    EXPECT_FALSE(f.moving);
}

TEST(IntroProgress, GrowsInOverNineTenthsOfASecond) {
    EXPECT_EQ(intro_progress(1.0, 1.0), 0.0f);
    // Half of the 0.9 s has passed, and the cubic ease out gives 1 - 0.5³.
    EXPECT_NEAR(intro_progress(1.45, 1.0), 0.875f, 1e-6);
    EXPECT_EQ(intro_progress(1.9, 1.0), 1.0f);
    // A clock that is not a number counts as finished, so the chart shows in full.
    EXPECT_EQ(intro_progress(std::nan(""), 1.0), 1.0f);
}

}  // namespace
}  // namespace qf
