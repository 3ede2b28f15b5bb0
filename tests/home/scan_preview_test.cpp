/*
 * Covers the small rings that preview a scan, from the sizes left after removals to the arcs and
 * hit tests of the drawn ring. Sizes come from a ScanRecord's fixed tree minus the nodes marked in
 * its removed list; the ring is built from those sizes, and caches keep both results. The caches
 * notice new marks through the record's generation, so code that changes a mark must also raise
 * the generation. The tests set marks by hand and do both steps separately to show this.
 */
#include "home/scan_preview.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/category.h"
#include "home/ring_widget.h"
#include "settings/current_language_guard.h"

namespace qf {
namespace {

ScanRecord record_of(std::vector<ScanEntry> children) {
    ScanRecord record;
    ScanTree tree = build_tree(make_folder_entry("/root", std::move(children)), 16);
    // One mark per node, none set. The count must be read here, because the next line moves the
    // tree away.
    record.removed.assign(tree.nodes.size(), 0);
    record.tree = std::make_shared<const ScanTree>(std::move(tree));
    record.scan_id = 7;
    return record;
}

// Children of a node lie side by side from first_child, so a plain index range covers them. A
// missing name records a test failure and returns 0, the root's index, so the calling test carries
// on with the wrong node.
std::uint32_t child_named(const ScanRecord& r, std::uint32_t parent, const std::string& name) {
    const TreeNode& p = r.tree->nodes[parent];
    for (std::uint32_t i = 0; i < p.child_count; ++i) {
        if (r.tree->nodes[p.first_child + i].name.view() == name) return p.first_child + i;
    }
    ADD_FAILURE() << name;
    return 0;
}

// /root: a/ (x.bin 300, y.bin 100) and b.bin 200.
ScanRecord a_with_x_and_y_and_b() {
    std::vector<ScanEntry> inner;
    inner.push_back(category_of("x.bin", 300, 0));
    inner.push_back(category_of("y.bin", 100, 0));
    std::vector<ScanEntry> top;
    top.push_back(make_folder_entry("a", std::move(inner)));
    top.push_back(category_of("b.bin", 200, 0));
    return record_of(std::move(top));
}

TEST(ScanPreview, RemovedItemsCountOnceAndOnlyBelowTheirNode) {
    ScanRecord r = a_with_x_and_y_and_b();
    const std::uint32_t a = child_named(r, 0, "a");
    const std::uint32_t x = child_named(r, a, "x.bin");
    r.removed[x] = 1;
    r.removed[a] = 1;  // x is inside a: it must not be taken away twice
    ChildSizes sizes = child_sizes_without_removed(r, 0);
    // All is 600 and a holds 400 of it. Taking x's 300 away again would go below zero.
    EXPECT_EQ(sizes.node, 200u);
    r.removed[a] = 0;
    sizes = child_sizes_without_removed(r, 0);
    EXPECT_EQ(sizes.node, 300u);
    // The children's sizes are indexed by position within the parent, not by node index, hence the
    // subtraction. Here a keeps only y.bin's 100.
    EXPECT_EQ(sizes.children[a - r.tree->nodes[0].first_child], 100u);
    // Asked about a itself, the result is the same 100, as x lies below it.
    EXPECT_EQ(child_sizes_without_removed(r, a).node, 100u);
}

// The home cleanup card's bytes: a queued folder from which an item was moved counts without
// it, as the rings page sizes it; a queued item that is gone counts nothing; a change of marks
// (with its generation) is seen, the same queue and marks come from the cache.
TEST(ScanPreview, QueuedBytesLeaveOutWhatWasMovedToTheTrash) {
    ScanRecord r = a_with_x_and_y_and_b();
    const std::uint32_t a = child_named(r, 0, "a");
    const std::uint32_t b = child_named(r, 0, "b.bin");
    const std::uint32_t x = child_named(r, a, "x.bin");
    std::vector<QueuedBytes> cache;
    r.cleanup_queue = {a, b};
    // a with 400 and b with 200.
    EXPECT_EQ(queued_bytes_without_removed(cache, r), 600u);
    r.removed[x] = 1;
    ++r.generation;
    EXPECT_EQ(queued_bytes_without_removed(cache, r), 300u) << "a without x, and b";
    // Only the queue changes here, not the generation, so the cache has to compare the queue too.
    // Otherwise it would still answer 300.
    r.cleanup_queue = {a, x};
    EXPECT_EQ(queued_bytes_without_removed(cache, r), 100u) << "x counts once, in neither";
    // A changed queue or generation replaces the scan's entry, so the cache does not grow with
    // each change.
    EXPECT_EQ(cache.size(), 1u);
    r.removed[a] = 1;
    ++r.generation;
    // With a gone as well, neither queued item has anything left to count.
    EXPECT_EQ(queued_bytes_without_removed(cache, r), 0u);
}

TEST(ScanPreview, ThirtyEqualFoldersGiveTwentyFourAndSmallItems) {
    // The label checked below is translated text, so the language is fixed before the ring is
    // built.
    test::CurrentLanguageGuard language{Language::En};
    std::vector<ScanEntry> top;
    for (int i = 0; i < 30; ++i) {
        std::vector<ScanEntry> files;
        files.push_back(category_of("f", 1000, 0));
        top.push_back(make_folder_entry("d" + std::to_string(i), std::move(files)));
    }
    const ScanRecord r = record_of(std::move(top));
    const Settings settings;
    const PreviewRing ring = build_preview_ring(r, 0, 0, settings);
    // 24 folders get a segment of their own and the other 6 share the last one. Each folder is
    // 1/30 of the ring, so the shared segment starts at 24/30 = 0.8.
    ASSERT_EQ(ring.segments.size(), 25u);
    EXPECT_EQ(ring.segments.back().label, "6 small items");
    EXPECT_NEAR(ring.segments.back().start, 0.8f, 1e-6);
    EXPECT_NEAR(ring.segments.back().end, 1.0f, 1e-6);
    EXPECT_TRUE(ring.segments.front().folder_node.has_value());
    EXPECT_EQ(biggest_segments(ring).size(), 3u);

    // Against a large disk the first folder still shows; the rest fall under 0.4 %.
    const PreviewRing disk = build_preview_ring(r, 0, 30000ull * 1000, settings);
    // Each folder is now 1000 of 30,000,000, about 0.003 %. The first one is kept regardless, so
    // that the ring is not left without a folder.
    ASSERT_EQ(disk.segments.size(), 2u);
    // With a capacity given, the ring's total is that capacity and not the 30,000 bytes of the
    // tree.
    EXPECT_EQ(disk.total, 30000000u);
}

TEST(ScanPreview, TheCacheRebuildsOnANewGenerationAndDropsClosedScans) {
    std::vector<ScanEntry> top;
    top.push_back(category_of("a.bin", 100, 0));
    top.push_back(category_of("b.bin", 50, 0));
    ScanRecord r = record_of(std::move(top));
    const Settings settings;
    std::vector<PreviewEntry> cache;
    EXPECT_EQ(scan_preview_ring(cache, r, 0, 0, settings).total, 150u);
    // The mark is set without raising the generation, so the next call still gives the old 150.
    // After the raise, the ring is rebuilt with b.bin's 50 alone.
    r.removed[child_named(r, 0, "a.bin")] = 1;
    EXPECT_EQ(scan_preview_ring(cache, r, 0, 0, settings).total, 150u) << "same generation: served from the cache";
    ++r.generation;
    EXPECT_EQ(scan_preview_ring(cache, r, 0, 0, settings).total, 50u);
    scan_preview_ring(cache, r, 0, 1000, settings);
    EXPECT_EQ(cache.size(), 2u) << "with and without a capacity are kept apart";
    // No scan is named as open, so both entries go.
    drop_closed_previews(cache, {});
    EXPECT_TRUE(cache.empty());
}

TEST(RingWidget, ArcsAndHitsFollowTheCircleFromTwelveOClock) {
    EXPECT_EQ(arc_points(0, 0, 10, 0, 0.01f).size(), 3u) << "a short arc still has three points";
    // Positions are fractions of a turn and y grows downwards, so 0 is the top at (0, -10) and a
    // quarter turn ends on the right at (10, 0).
    const auto pts = arc_points(0, 0, 10, 0, 0.25f);
    EXPECT_NEAR(pts.front().second, -10.0f, 1e-4);
    EXPECT_NEAR(pts.back().first, 10.0f, 1e-4);
    // The end lies before the start; the result is still the minimum of three points.
    EXPECT_EQ(arc_points(0, 0, 10, 0.5f, 0.25f).size(), 3u) << "reversed";

    PreviewRing ring;
    ring.segments.resize(2);
    ring.segments[0].start = 0;
    ring.segments[0].end = 0.25f;
    ring.segments[1].start = 0.25f;
    ring.segments[1].end = 0.5f;
    // Ring 26 with stroke 5: radius 10.5, hit band 6..15.
    EXPECT_EQ(ring_hit(ring, 10.5f, 5, 0, -6, 1), std::optional<std::size_t>(0));
    // The radius is (26 - 5) / 2 = 10.5. Half the stroke and 2 more on each side give the band
    // from 6 to 15, and both limits still hit.
    EXPECT_EQ(ring_hit(ring, 10.5f, 5, 0, -15, 1), std::optional<std::size_t>(0));
    EXPECT_FALSE(ring_hit(ring, 10.5f, 5, 0, -16, 1));
    // This point is at exactly 0.25, where the first segment ends and the second starts. The start
    // belongs to a segment and the end does not, so one point never hits two.
    EXPECT_EQ(ring_hit(ring, 10.5f, 5, 10, 0, 1), std::optional<std::size_t>(1)) << "3 o'clock starts the second";
    // 9 o'clock is 0.75 of a turn, past the last segment's end at 0.5.
    EXPECT_FALSE(ring_hit(ring, 10.5f, 5, -10, 0, 1)) << "the free part";
}

}  // namespace
}  // namespace qf
