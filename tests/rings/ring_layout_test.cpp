/*
 * Tests how a folder tree becomes ring segments, in three layers. layout_children orders one
 * folder's entries and may merge its files, node_span finds the share of the circle for a single
 * node, and build_view_layout produces the segments for a focus and a root. Spans are fractions of
 * the whole circle from 0 to 1. The span tests compare against a separate top-down pass, while the
 * layout tests use small trees whose result can be worked out by hand.
 */
#include "rings/ring_layout.h"

#include <gtest/gtest.h>

#include <deque>
#include <limits>

#include "chart_fixture.h"
#include "settings/settings.h"

namespace qf {
namespace {

using test::file;
using test::lump;

// Each sub-folder holds one file of 100 bytes, so the sub-folders tie with each other and the
// given files decide the rest.
ScanEntry folder_with(int subfolders, std::vector<ScanEntry> files) {
    std::vector<ScanEntry> children = std::move(files);
    for (int i = 0; i < subfolders; ++i)
        children.push_back(make_folder_entry("d" + std::to_string(i), {file("x" + std::to_string(i), 100)}));
    return make_folder_entry("/root", std::move(children));
}

// Grouping needs strictly more sub-folders than the threshold: 4 with threshold 4 stays apart and
// 5 is grouped. With threshold 0 one sub-folder is enough, but a folder without any is left as it
// is.
TEST(LayoutChildren, FilesAreGroupedOnlyAboveTheLumpThreshold) {
    struct Case {
        int subfolders;
        std::uint32_t threshold;
        bool grouped;
    };
    for (const Case c : {Case{4, 4, false}, Case{5, 4, true}, Case{1, 0, true}, Case{0, 0, false}}) {
        const ScanRecord rec = test::record_of(folder_with(c.subfolders, {file("a", 50), lump(7, 30)}));
        const auto sizes = test::plain_sizes(*rec.tree);
        const auto entries = layout_children(rec.tree->nodes, sizes, 0, c.threshold);
        const bool has_files = std::any_of(entries.begin(), entries.end(),
                                           [](const RingEntry& e) { return e.kind == SegmentKind::Files; });
        EXPECT_EQ(has_files, c.grouped) << c.subfolders << " folders, threshold " << c.threshold;
        if (c.grouped) {
            EXPECT_EQ(entries.back().count, 8u);  // one file and a lump of seven
            EXPECT_EQ(entries.back().size, 80u);
        } else {
            // Ungrouped, the file and the lump each keep an entry of their own beside the
            // sub-folders.
            EXPECT_EQ(entries.size(), static_cast<std::size_t>(c.subfolders) + 2);
        }
    }
}

TEST(LayoutChildren, EqualSizesKeepTreeOrderAndFilesComeLast) {
    // Five folders of 100 bytes and 100 bytes of files: the files entry ties and goes last.
    const ScanRecord rec = test::record_of(folder_with(5, {file("a", 60), file("b", 40)}));
    const auto sizes = test::plain_sizes(*rec.tree);
    const auto entries = layout_children(rec.tree->nodes, sizes, 0, 4);
    ASSERT_EQ(entries.size(), 6u);
    // Compares neighbours among the five folders only; the files entry at index 5 has no node to
    // compare.
    for (std::size_t i = 0; i + 1 < 5; ++i) EXPECT_LT(entries[i].node, entries[i + 1].node);
    EXPECT_EQ(entries[5].kind, SegmentKind::Files);
}

// Every node's span from one breadth-first pass over the whole tree, level by level.
std::vector<std::pair<double, double>> spans_top_down(const std::vector<TreeNode>& nodes,
                                                      const std::vector<std::uint64_t>& sizes, std::uint32_t lump) {
    // The negative start marks a node that the pass has not reached, and it would fail the
    // comparison with a real span.
    std::vector<std::pair<double, double>> spans(nodes.size(), {-1.0, -1.0});
    spans[0] = {0.0, 1.0};
    std::deque<std::uint32_t> work{0};
    while (!work.empty()) {
        const std::uint32_t p = work.front();
        work.pop_front();
        const auto [s, e] = spans[p];
        const TreeNode& n = nodes[p];
        // Every child first gets an empty span at its parent's end. Those with an entry of their
        // own are overwritten below, so hidden and grouped children keep this one.
        for (std::uint32_t i = 0; i < n.child_count; ++i) spans[n.first_child + i] = {e, e};
        double offset = 0.0;
        // An empty folder would otherwise divide by zero.
        const double divisor = static_cast<double>(sizes[p] == 0 ? 1 : sizes[p]);
        for (const RingEntry& entry : layout_children(nodes, sizes, p, lump)) {
            // The results are compared exactly, so the order of multiplying and dividing matters:
            // another order could differ in the last bit.
            const double w = static_cast<double>(entry.size) * (e - s) / divisor;
            if (entry.kind == SegmentKind::Node) spans[entry.node] = {s + offset, s + offset + w};
            // Advances for a files entry too, although no node receives its span. With a parent of
            // 200 bytes over 0 to 1, an entry of 100 takes 0 to 0.5 and the next starts at 0.5.
            offset += w;
        }
        // Children with empty spans are queued as well, since their own descendants need a span
        // too.
        for (std::uint32_t i = 0; i < n.child_count; ++i) work.push_back(n.first_child + i);
    }
    return spans;
}

// Compares the span found for one node at a time with the full pass, for each node of twenty
// trees.
TEST(NodeSpan, MatchesATopDownPassOnRandomTrees) {
    // A fixed seed gives the same trees on each run, so a failing round can be repeated.
    std::mt19937 rng(7);
    std::size_t total = 0;
    for (int round = 0; round < 20; ++round) {
        const ScanRecord rec = test::record_of(test::random_tree(rng, 5));
        const auto& nodes = rec.tree->nodes;
        total += nodes.size();
        const auto sizes = test::plain_sizes(*rec.tree);
        // Cycles the grouping threshold through 0 to 3, so files are grouped at different folder
        // sizes.
        const std::uint32_t lump = static_cast<std::uint32_t>(round % 4);
        const auto expected = spans_top_down(nodes, sizes, lump);
        for (std::uint32_t n = 0; n < nodes.size(); ++n) {
            const auto got = node_span(nodes, sizes, n, lump);
            ASSERT_EQ(got, expected[n]) << "round " << round << " node " << n;
        }
    }
    EXPECT_GT(total, 500u);  // the trees are not trivially small
}

// Neither node has an entry of its own, for different reasons: "a" is merged into the files entry
// and "hidden" has no bytes. Both get an empty span where the root ends, at 1.
TEST(NodeSpan, HiddenAndGroupedNodesSitAtTheEndOfTheirParent) {
    // Five sub-folders group the files; "hidden" has size 0.
    const ScanRecord rec = test::record_of(folder_with(5, {file("a", 100), file("hidden", 0)}));
    const auto& nodes = rec.tree->nodes;
    const auto sizes = test::plain_sizes(*rec.tree);
    for (const char* name : {"a", "hidden"}) {
        const auto span = node_span(nodes, sizes, test::node_named(*rec.tree, {name}), 4);
        EXPECT_EQ(span, std::make_pair(1.0, 1.0)) << name;
    }
}

// The focus is the folder being viewed and the root is where the layout starts; the root may be an
// ancestor of the focus.
std::vector<RingSegment> layout_of(const ScanRecord& rec, std::uint32_t focus, std::uint32_t root,
                                   const Settings& s) {
    const auto sizes = test::plain_sizes(*rec.tree);
    return build_view_layout(rec.tree->nodes, sizes, focus, root, s);
}

// Seen from the root, the three files of "docs" become one segment on ring 2. With "docs" as the
// focus they are what the user came to see, so each stands alone.
TEST(ViewLayout, AFolderOfFilesCollapsesUnlessItIsTheFocus) {
    const ScanRecord rec = test::record_of(make_folder_entry(
        "/root", {make_folder_entry("docs", {file("a", 60), file("b", 30), file("c", 10)}), file("top", 100)}));
    const std::uint32_t docs = test::node_named(*rec.tree, {"docs"});
    const Settings s;
    const auto from_root = layout_of(rec, 0, 0, s);
    const auto docs_ring = std::count_if(from_root.begin(), from_root.end(),
                                         [&](const RingSegment& g) { return g.parent == docs; });
    // Must hold before the search result below is dereferenced.
    ASSERT_EQ(docs_ring, 1);
    const auto files = *std::find_if(from_root.begin(), from_root.end(),
                                     [&](const RingSegment& g) { return g.parent == docs; });
    EXPECT_EQ(files.kind, SegmentKind::Files);
    EXPECT_EQ(files.count, 3u);
    EXPECT_EQ(files.depth, 2u);
    const auto focused = layout_of(rec, docs, docs, s);
    ASSERT_EQ(focused.size(), 3u);
    for (const RingSegment& g : focused) EXPECT_EQ(g.kind, SegmentKind::Node);
}

TEST(ViewLayout, NarrowItemsAreGatheredButTheFocusPathStands) {
    // "tiny" and "path" are each 1 byte of 100,000: narrower than half a degree.
    const ScanRecord rec = test::record_of(make_folder_entry(
        "/root", {file("big", 99'998), make_folder_entry("path", {file("p", 1)}), file("tiny", 1)}));
    const std::uint32_t path = test::node_named(*rec.tree, {"path"});
    const Settings s;
    const auto segs = layout_of(rec, path, 0, s);
    // big, path (kept: on the focus path), path's file, then tiny gathered.
    ASSERT_EQ(segs.size(), 4u);
    EXPECT_EQ(segs[1].node, path);
    EXPECT_EQ(segs[2].parent, path);
    EXPECT_EQ(segs[3].kind, SegmentKind::SmallItems);
    EXPECT_EQ(segs[3].count, 1u);
    // The gathered segment continues where the last kept item ends and fills the circle up to 1,
    // so no gap is left.
    EXPECT_DOUBLE_EQ(segs[3].start, segs[1].end);
    EXPECT_DOUBLE_EQ(segs[3].end, 1.0);
}

TEST(ViewLayout, AWidthExactlyAtTheMinimumStandsOnItsOwn) {
    // min_angle 36 degrees is a tenth of the circle; "edge" is exactly a tenth.
    const ScanRecord rec = test::record_of(make_folder_entry("/root", {file("rest", 90), file("edge", 10)}));
    Settings s;
    s.min_angle_deg = 36.0f;
    const auto segs = layout_of(rec, 0, 0, s);
    ASSERT_EQ(segs.size(), 2u);
    // The limit is inclusive: a strict comparison, or a rounding error in turning degrees into a
    // fraction, would gather this item into small items.
    EXPECT_EQ(segs[1].kind, SegmentKind::Node);
}

// Wraps the leaf from the inside out, so "/l1" ends up as the root and the leaf lies at the given
// depth. Each folder has one child, which fills the whole circle and is never too narrow to show.
ScanEntry chain(int depth) {
    ScanEntry e = file("leaf", 10);
    for (int i = depth; i > 0; --i) e = make_folder_entry("/l" + std::to_string(i), {std::move(e)});
    return e;
}

TEST(ViewLayout, RingsStopAtTheDepthLimit) {
    // Twelve levels are more than the ten rings allowed, so it is the limit that ends the layout
    // and not the tree.
    const ScanRecord rec = test::record_of(chain(12));
    struct Case {
        std::uint32_t stored;
        std::uint32_t deepest;
    };
    // A huge stored count neither wraps the limit nor lays out past the slider's ten rings.
    for (const Case c : {Case{3, 3}, Case{10, 10}, Case{0, 1}, Case{std::numeric_limits<std::uint32_t>::max(), 10},
                         Case{4'000'000'000u, 10}}) {
        Settings s;
        s.rings = c.stored;
        const auto segs = layout_of(rec, 0, 0, s);
        std::uint32_t deepest = 0;
        for (const RingSegment& g : segs) deepest = std::max(deepest, g.depth);
        EXPECT_EQ(deepest, c.deepest) << c.stored;
    }
}

// The deepest folder is at depth 29. Adding the largest 32-bit count to that would wrap to 28, a
// limit above the focus, and nothing would be laid out.
TEST(ViewLayout, ADeepFocusWithHugeRingsDoesNotWrap) {
    const ScanRecord rec = test::record_of(chain(30));
    const std::uint32_t focus = static_cast<std::uint32_t>(rec.tree->nodes.size() - 2);  // the deepest folder
    Settings s;
    s.rings = std::numeric_limits<std::uint32_t>::max();
    const auto segs = layout_of(rec, focus, focus, s);
    // Only the leaf is left below the focus, however many rings are asked for.
    ASSERT_EQ(segs.size(), 1u);
    EXPECT_EQ(segs[0].node, focus + 1);
}

// With the focus at depth 4 and two rings, the chain gives one segment for each of the depths 1 to
// 6. A count from the root alone would stop at 2 and leave the focus out.
TEST(ViewLayout, LayingOutFromAnAncestorCoversBothEndsOfAZoom) {
    const ScanRecord rec = test::record_of(chain(8));
    Settings s;
    s.rings = 2;
    const std::uint32_t focus = 4;
    const auto segs = layout_of(rec, focus, 0, s);
    // From the root down to the focus's second ring: depths 1 .. depth(focus) + 2.
    EXPECT_EQ(segs.size(), node_depth(rec.tree->nodes, focus) + 2);
}

}  // namespace
}  // namespace qf
