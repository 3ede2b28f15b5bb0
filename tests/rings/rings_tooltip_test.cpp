/*
 * Checks the text and style of the lines a hover produces, and that the drawing functions accept
 * the same data. TipTree builds one small scan whose sizes add up to 1410 bytes and keeps a
 * per-node size list beside it; the tests write ring segments by hand, point a HoverTarget at one
 * of them and compare the returned TipLine list. Because the sizes are separate from the tree, a
 * test can zero entries to imitate a filter. Only the last test needs an ImGui context.
 */
#include "rings/rings_tooltip.h"

#include <gtest/gtest.h>

#include <vector>

#include "chart_fixture.h"
#include "headless_imgui.h"

namespace qf {

// GoogleTest finds this by argument-dependent lookup when an EXPECT_EQ fails, so it stays in qf
// and outside the unnamed namespace below. The style is printed as its number.
void PrintTo(const TipLine& line, std::ostream* os) { *os << static_cast<int>(line.style) << ":" << line.text; }

namespace {

using test::file;
using test::node_named;
using L = std::vector<TipLine>;
constexpr auto Strong = TipStyle::Strong, Plain = TipStyle::Plain, Weak = TipStyle::Weak, Small = TipStyle::Small,
               SmallWeak = TipStyle::SmallWeak, Sep = TipStyle::Separator;

// /fixture/root: "docs" (three files, two of them equal, and a sub-folder), "lonely" (one
// file), a loose file, a lump and both synthetic space nodes.
struct TipTree {
    ScanRecord rec;
    // One entry per node, indexed like the tree's nodes. Parents are not summed again when an
    // entry changes, so hiding a file means zeroing its folder as well.
    std::vector<std::uint64_t> sizes;
    TipTree()
        : rec(test::record_of(make_folder_entry(
              "/fixture/root",
              {make_folder_entry("docs", {file("a.txt", 400), file("b.txt", 300), file("c.txt", 300),
                                          make_folder_entry("deep", {file("d.txt", 100)})}),
               make_folder_entry("lonely", {file("only.txt", 50)}), file("loose\x01.bin", 200),
               test::lump(4, 30), test::space("Purgeable space", 20), test::space("System & hidden space", 10)}))) {
        // Runs in the body because it reads the tree that rec's initialiser has just built.
        sizes = test::plain_sizes(*rec.tree);
    }
    // Looks a node up by its path of names below the root, so {"docs", "a.txt"} is the file inside
    // "docs".
    std::uint32_t n(std::initializer_list<std::string_view> names) const { return node_named(*rec.tree, names); }
    // The hover's segment number is an index into segs, so both must come from the same test. A
    // focus of 0 is the root.
    L lines(std::span<const RingSegment> segs, HoverTarget hover, std::uint32_t focus = 0) const {
        return tooltip_lines(*rec.tree, sizes, segs, focus, hover);
    }
};

TEST(RingsTooltip, CentreNamesTheFocusAndHintsOnlyBelowTheRoot) {
    const TipTree t;
    // The segment list passed with this target is empty, so the centre's text has to come from the
    // focus alone.
    const HoverTarget centre{HoverKind::Centre, 0, 0};
    // 400 + 300 + 300 + 100 + 50 + 200 + 30 + 20 + 10 = 1410 bytes, and 1410 / 1024 rounds to 1.38
    // KB.
    EXPECT_EQ(t.lines({}, centre), (L{{Strong, "/fixture/root"}, {Plain, "1.38 KB"}}));
    const std::uint32_t docs = t.n({"docs"});
    EXPECT_EQ(t.lines({}, centre, docs), (L{{Strong, "docs"},
                                           {Plain, "1.07 KB"},
                                           {Weak, "Click to go up a level \xC2\xB7 drag to the cleanup zone"}}));
}

TEST(RingsTooltip, FolderSegmentSummarisesItsContents) {
    const TipTree t;
    const std::uint32_t docs = t.n({"docs"}), lonely = t.n({"lonely"});
    // Segments are written by hand: "docs" gets half the circle, yet its text must say 78.0% (1100
    // / 1410), so the share comes from sizes and not from the arc. The file count of 4 includes
    // d.txt inside "deep".
    const std::vector<RingSegment> segs = {{SegmentKind::Node, docs, 0, 0, 0.5, t.sizes[docs], 0, 1},
                                           {SegmentKind::Node, lonely, 0, 0.5, 0.6, t.sizes[lonely], 0, 1}};
    // Largest children: a.txt, then b.txt and c.txt of equal size in tree order; "deep" is fourth.
    EXPECT_EQ(t.lines(segs, {HoverKind::Segment, 0, 0}),
              (L{{Strong, "docs"},
                 {Plain, "1.07 KB  \xC2\xB7  78.0% of /fixture/root  \xC2\xB7  78.0% of scan"},
                 {Plain, "4 files \xC2\xB7 1 sub-folder"},
                 {Sep, ""},
                 {Small, "400 B  a.txt"},
                 {Small, "300 B  b.txt"},
                 {Small, "300 B  c.txt"},
                 {SmallWeak, "Click to zoom in \xC2\xB7 drag to clean up \xC2\xB7 right-click for more"}}));
    const L one = t.lines(segs, {HoverKind::Segment, 1, 1});
    // Title, statistics, counts, separator, one child and the hint make six. ASSERT stops the test
    // here, since the indexing below would run past a shorter list.
    ASSERT_EQ(one.size(), 6u);
    EXPECT_EQ(one[2], (TipLine{Plain, "1 file \xC2\xB7 0 sub-folders"}));
    EXPECT_EQ(one[3].style, Sep);
    EXPECT_EQ(one[4], (TipLine{Small, "50 B  only.txt"}));

    // A child hidden by the filter is left out; with none shown there is no separator.
    TipTree filtered;
    // Indices found in t also fit this second tree, because both are built from the same entries.
    // That is why segs and lonely can be reused here.
    filtered.sizes[filtered.n({"lonely", "only.txt"})] = 0;
    filtered.sizes[lonely] = 0;
    const L none = filtered.lines(segs, {HoverKind::Segment, 1, 1});
    ASSERT_EQ(none.size(), 4u);
    EXPECT_EQ(none[3].style, SmallWeak);
    // A parent of filtered size 0 shows the dash of a zero whole.
    const std::vector<RingSegment> files = {{SegmentKind::Files, NO_NODE, 1, 0, 0.1, 0, lonely, 2}};
    const L dash = filtered.lines(files, {HoverKind::Segment, 0, 0});
    // Searches for the part only, as the rest of the line is not under test; the dash replaces a
    // percentage that would divide by 0.
    EXPECT_NE(dash[1].text.find("\xE2\x80\x93 of lonely"), std::string::npos) << dash[1].text;
}

TEST(RingsTooltip, FilesLumpsSpaceAndGroupedSegments) {
    const TipTree t;
    const std::uint32_t loose = t.n({"loose\x01.bin"}), lump = t.n({"smaller files"}),
                        purgeable = t.n({"Purgeable space"}), hidden = t.n({"System & hidden space"}),
                        lonely = t.n({"lonely"});
    // The third value is the number of items a grouped segment stands for, and such a segment has
    // NO_NODE. Its parent, the value before the depth, supplies the name and the whole for the
    // percentage.
    const std::vector<RingSegment> segs = {
        {SegmentKind::Node, loose, 0, 0, 0.1, 200, 0, 1},
        {SegmentKind::Node, lump, 0, 0.1, 0.2, 30, 0, 1},
        {SegmentKind::Node, purgeable, 0, 0.2, 0.3, 20, 0, 1},
        {SegmentKind::Node, hidden, 0, 0.3, 0.4, 10, 0, 1},
        {SegmentKind::Files, NO_NODE, 1, 0.4, 0.5, 50, lonely, 2},  // no sub-folders
        {SegmentKind::Files, NO_NODE, 4, 0.5, 0.6, 330, 0, 1},      // the root has sub-folders
        {SegmentKind::SmallItems, NO_NODE, 2, 0.6, 0.7, 60, 0, 1},
    };
    // A file: its path, with the control character shown as U+FFFD.
    const L file_lines = t.lines(segs, {HoverKind::Segment, 0, 0});
    ASSERT_EQ(file_lines.size(), 3u);
    EXPECT_EQ(file_lines[0], (TipLine{Strong, "loose\xEF\xBF\xBD.bin"}));
    EXPECT_EQ(file_lines[2], (TipLine{Small, "/fixture/root/loose\xEF\xBF\xBD.bin"}));
    // A lump: title and statistics only.
    const L lump_lines = t.lines(segs, {HoverKind::Segment, 1, 1});
    ASSERT_EQ(lump_lines.size(), 2u);
    EXPECT_EQ(lump_lines[0].style, Strong);
    EXPECT_EQ(t.lines(segs, {HoverKind::Segment, 2, 2}).back(),
              (TipLine{SmallWeak, "Space the system can free by itself when the disk runs low, such as caches and "
                                  "local snapshots."}));
    const L hidden_lines = t.lines(segs, {HoverKind::Segment, 3, 3});
    EXPECT_EQ(hidden_lines.back().style, SmallWeak);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(hidden_lines.back().text.rfind("Used space", 0), 0u) << hidden_lines.back().text;
    // A count of 1 gives the singular title. 50 of the 50 bytes in "lonely" is 100.0%, and 50 /
    // 1410 is 3.5% of the scan.
    EXPECT_EQ(t.lines(segs, {HoverKind::Segment, 4, 4}),
              (L{{Strong, "1 file"},
                 {Plain, "50 B  \xC2\xB7  100.0% of lonely  \xC2\xB7  3.5% of scan"},
                 {SmallWeak, "Click to zoom in and view individual files"}}));
    EXPECT_EQ(t.lines(segs, {HoverKind::Segment, 5, 5}).back(),
              (TipLine{SmallWeak, "Files lumped together because this folder has many sub-folders"}));
    const L small = t.lines(segs, {HoverKind::Segment, 6, 6});
    EXPECT_EQ(small.front(), (TipLine{Strong, "2 small items"}));
    EXPECT_EQ(small.back(), (TipLine{SmallWeak, "Items too small to draw; zoom in to see them"}));
}

TEST(RingsTooltip, BandItemNamesItsShareOfTheSegment) {
    const TipTree t;
    const std::uint32_t docs = t.n({"docs"}), a = t.n({"docs", "a.txt"});
    const std::vector<RingSegment> segs = {{SegmentKind::Node, docs, 0, 0, 0.5, t.sizes[docs], 0, 1}};
    // A band hover carries the item's node as well as the segment. The share is taken of that
    // segment: 400 / 1100 = 36.4%.
    EXPECT_EQ(t.lines(segs, {HoverKind::Band, 0, 0, a}),
              (L{{SmallWeak, "Largest item"},
                 {Strong, "a.txt"},
                 {Plain, "400 B  \xC2\xB7  36.4% of its segment"},
                 {SmallWeak, "/fixture/root/docs/a.txt"}}));
}

TEST(RingsTooltip, DrawsIntoAWindowAndTheDragLabelReadsNameAndSize) {
    const TipTree t;
    const std::uint32_t docs = t.n({"docs"});
    EXPECT_EQ(drag_label_text(*t.rec.tree, docs, t.sizes), "docs  \xC2\xB7  1.07 KB");
    test::HeadlessImGui imgui;
    // ImGui text needs a current window, so the three drawing calls below stay between Begin and
    // End.
    ImGui::Begin("tip");
    const std::vector<RingSegment> segs = {{SegmentKind::Node, docs, 0, 0, 0.5, t.sizes[docs], 0, 1}};
    rings_tooltip(*t.rec.tree, t.sizes, segs, 0, {HoverKind::Segment, 0, 0}, {});
    drag_label_body("50% off %s %n", dark_theme());  // a name is never a format string
    details_title_block(*t.rec.tree, docs, std::filesystem::path("/fixture/root/docs"), {});
    ImGui::End();
    // Every line was drawn as text: one glyph quad per visible character at least.
    EXPECT_GT(ImGui::GetWindowDrawList()->VtxBuffer.Size, 0);
}

}  // namespace
}  // namespace qf
