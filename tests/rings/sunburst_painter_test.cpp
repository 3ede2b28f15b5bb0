/*
 * Paints small charts into a headless ImGui draw list and reads the result back from its vertex
 * buffer. Chart owns a scan, its sizes, the segment layout and the settings, and input() turns
 * them into what paint_sunburst takes. Most checks use colour as a tag: a test works out the
 * colour a segment or text should have, then looks for vertices carrying it, and their position,
 * number or order in the buffer shows where and when it was drawn. Two tests look at index offsets
 * and at a single sector's mesh instead.
 */
#include "rings/sunburst_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart_fixture.h"
#include "core/queue_coverage.h"
#include "headless_imgui.h"
#include "rings/palette.h"
#include "rings/segment_label.h"
#include "settings/settings.h"

namespace qf {
namespace {

using test::file;

constexpr Color32 DARK_BG = rgb(20, 22, 26);
// Differs from WHITE and from the labels' black, so counting vertices of this colour finds the
// centre's name and not another text.
constexpr Color32 TEXT = rgb(230, 230, 230);

struct Chart {
    ScanRecord rec;
    std::vector<std::uint64_t> sizes;
    std::vector<RingSegment> segments;
    Settings settings;
    std::vector<std::uint32_t> queued;  // what the painter is told is queued
    // Mutable because input() is const but refills it. Inputs from one chart share this object, so
    // a later input() call also changes what an earlier input sees as queued.
    mutable QueueCoverage coverage;
    // Sizes must be filled before the layout, which reads them. The layout is built once, here:
    // changing settings afterwards affects painting but leaves the segments as they are.
    explicit Chart(ScanEntry root, Settings s = {}) : rec(test::record_of(std::move(root))), settings(s) {
        sizes = test::plain_sizes(*rec.tree);
        segments = build_view_layout(rec.tree->nodes, sizes, 0, 0, settings);
    }
    // The result points into this Chart, at its settings and coverage among others, so the Chart
    // must outlive it. Changes to queued reach the painter only through a new call.
    SunburstInput input() const {
        SunburstInput in;
        in.tree = rec.tree.get();
        in.sizes = sizes;
        coverage.sorted = queued;
        // queued may be in whatever order a test wrote it; the coverage's list is kept sorted.
        std::sort(coverage.sorted.begin(), coverage.sorted.end());
        in.queue_coverage = &coverage;
        in.segments = segments;
        in.settings = &settings;
        return in;
    }
};

// Given out of size order, 1000 bytes in all. The layout places the largest first, so "large"
// spans [0, 0.6], "mid" [0.6, 0.9] and "small" [0.9, 1] of the circle; the hues and pointer
// positions in the tests rest on these numbers.
ScanEntry three_folders() {
    return make_folder_entry("/root", {make_folder_entry("small", {file("s", 100)}),
                                       make_folder_entry("large", {file("l", 600)}),
                                       make_folder_entry("mid", {file("m", 300)})});
}

TEST(PaintSunburst, TheFirstRingStartsInTheLargestChildsPaletteColour) {
    for (Palette palette : {Palette::Rainbow, Palette::Ocean, Palette::Mono}) {
        Settings s;
        s.palette = palette;
        const Chart chart(three_folders(), s);
        test::HeadlessImGui imgui;
        ImDrawList* dl = imgui.list();
        // Remembers where the painter's own vertices begin, in case the list already holds some.
        const int before = dl->VtxBuffer.Size;
        paint_sunburst(dl, {0, 0, 600, 600}, chart.input(), DARK_BG, TEXT);
        // The largest child spans [0, 0.6] of the circle: at the root view it takes the
        // colour of its middle, 0.3.
        const ImU32 expected = to_imgui(palette_color(palette, hue_arg_of(0.3f)));
        const ImDrawVert& first = dl->VtxBuffer[before];
        EXPECT_EQ(first.col, expected) << static_cast<int>(palette);
        EXPECT_EQ(dl->VtxBuffer[before + 1].col, expected);
        // It starts at 12 o'clock on the centre hole's edge.
        const ChartGeometry g = chart_geometry({0, 0, 600, 600}, 5);
        // The radius is 600 / 2 - 18 = 282 and the hole a fifth of it, 56.4, so the first vertex
        // lies at (300, 243.6). The 5 rings given to chart_geometry have to agree with the chart's
        // settings.
        EXPECT_NEAR(first.pos.x, 300, 1e-3);
        EXPECT_NEAR(first.pos.y, 300 - g.hole, 1e-3);
    }
}

TEST(PaintSunburst, QueuedSegmentsAreRedAndHalfTransparent) {
    Chart chart(three_folders());
    chart.queued = {test::node_named(*chart.rec.tree, {"large"})};
    test::HeadlessImGui imgui;
    ImDrawList* dl = imgui.list();
    const int before = dl->VtxBuffer.Size;
    paint_sunburst(dl, {0, 0, 600, 600}, chart.input(), DARK_BG, TEXT);
    Hsva red = queued_hsva(chart.rec.tree->nodes, SegmentKind::Node, chart.queued[0], 1.0f);
    // Only the opacity is replaced; hue, saturation and value stay those of the queue's red on the
    // first ring. The first vertex serves as the sample because "large" is painted first.
    red.a = 0.5f;
    EXPECT_EQ(dl->VtxBuffer[before].col, to_imgui(hsva_to_color(red)));
}

TEST(PaintSunburst, ReportsWhatThePointerIsOver) {
    const Chart chart(three_folders());
    test::HeadlessImGui imgui;
    SunburstInput in = chart.input();
    const ChartGeometry g = chart_geometry({0, 0, 600, 600}, 5);
    // 3 o'clock is a quarter of the way round, 0.25, which lies within [0, 0.6]. Rings are (282 -
    // 56.4) / 5 = 45.12 thick, so 5 pixels past the hole is still the first ring.
    in.pointer = Point2{300 + g.hole + 5, 300};  // 3 o'clock on the first ring: inside "large"
    const HoverTarget hover = paint_sunburst(imgui.list(), {0, 0, 600, 600}, in, DARK_BG, TEXT);
    ASSERT_EQ(hover.kind, HoverKind::Segment);
    // hover.segment is an index into the segments that were passed in, not a node number.
    EXPECT_EQ(chart.segments[hover.segment].node, test::node_named(*chart.rec.tree, {"large"}));
    in.pointer = Point2{300, 300};
    EXPECT_EQ(paint_sunburst(imgui.list(), {0, 0, 600, 600}, in, DARK_BG, TEXT).kind, HoverKind::Centre);
}

// Returns the index of the first vertex in this colour, or -1 when there is none. Vertices are
// appended as shapes are drawn, so a lower index means painted earlier and lying underneath.
int first_vertex_of(const ImDrawList* dl, Color32 color) {
    for (int i = 0; i < dl->VtxBuffer.Size; ++i)
        if (dl->VtxBuffer[i].col == to_imgui(color)) return i;
    return -1;
}

TEST(PaintSunburst, TheSelectionRisesOnTopOfSegmentsThatSink) {
    const Chart chart(three_folders());
    const auto& nodes = chart.rec.tree->nodes;
    const std::uint32_t large = test::node_named(*chart.rec.tree, {"large"});
    const std::uint32_t mid = test::node_named(*chart.rec.tree, {"mid"});
    // Pairs of node and raise, from 0 for flat to 1 for fully raised. The selection stands first
    // here and must still be painted last.
    const std::pair<std::uint32_t, float> raised[] = {{large, 1.0f}, {mid, 0.3f}};
    SunburstInput in = chart.input();
    in.chart_selection = large;
    in.raised = raised;
    test::HeadlessImGui imgui;
    ImDrawList* dl = imgui.list();
    paint_sunburst(dl, {0, 0, 600, 600}, in, DARK_BG, TEXT);
    // Bodies: the selection fully highlighted, the sinking one weighted by its raise.
    const Hsva large_c = node_hsva(nodes, Palette::Rainbow, SegmentKind::Node, large, hue_arg_of(0.3f), 1.0f);
    // 0.75 is the middle of [0.6, 0.9], the span of "mid", as 0.3 is the middle of "large".
    const Hsva mid_c = node_hsva(nodes, Palette::Rainbow, SegmentKind::Node, mid, hue_arg_of(0.75f), 1.0f);
    const int large_at = first_vertex_of(dl, hsva_to_color(highlight_raised(large_c, 1.0f)));
    const int mid_at = first_vertex_of(dl, hsva_to_color(highlight_raised(mid_c, 0.3f)));
    // Both must be found before they are compared: a missing "mid" would give -1 and pass the
    // order check below.
    ASSERT_GE(large_at, 0);
    ASSERT_GE(mid_at, 0);
    EXPECT_LT(mid_at, large_at);
    // A raised segment is not drawn flat as well: the flat mesh starts with the files ring of
    // "large" (the segment after it in the layout).
    const Hsva files_c = node_hsva(nodes, Palette::Rainbow, SegmentKind::Files, NO_NODE, hue_arg_of(0.3f), 2.0f);
    EXPECT_EQ(dl->VtxBuffer[0].col, to_imgui(hsva_to_color(files_c)));
}

TEST(PaintSunburst, AHugeChartSpreadsOverVertexOffsets) {
    // 20 x 20 folders of 50 folders of one file: 20,000 thin segments on the third ring and
    // as many on the fourth, far more vertices than one 16-bit index reaches.
    std::vector<ScanEntry> tops;
    for (int a = 0; a < 20; ++a) {
        std::vector<ScanEntry> mids;
        for (int b = 0; b < 20; ++b) {
            std::vector<ScanEntry> files;
            for (int f = 0; f < 50; ++f)
                files.push_back(make_folder_entry("d" + std::to_string(f), {file("f", 1000 + f)}));
            mids.push_back(make_folder_entry("m" + std::to_string(b), std::move(files)));
        }
        tops.push_back(make_folder_entry("t" + std::to_string(a), std::move(mids)));
    }
    Settings s;
    // Each of the 20,000 folders gets about 360 / 20,000 = 0.018 degrees, so a minimum angle above
    // that would keep them from being drawn one by one.
    s.min_angle_deg = 0.0f;
    s.rings = 4;
    const Chart chart(make_folder_entry("/root", std::move(tops)), s);
    test::HeadlessImGui imgui(1200, 1200);
    ImDrawList* dl = imgui.list();
    paint_sunburst(dl, {0, 0, 1200, 1200}, chart.input(), DARK_BG, TEXT);
    // A 16-bit index reaches 65,536 vertices, so without this the offset checks below would prove
    // nothing.
    ASSERT_GT(dl->VtxBuffer.Size, 65'536);
    std::size_t offsets = 0;
    for (const ImDrawCmd& cmd : dl->CmdBuffer) {
        if (cmd.ElemCount == 0) continue;
        // Adds 1 for each non-empty command that starts beyond vertex 0.
        offsets += cmd.VtxOffset > 0;
        for (unsigned i = 0; i < cmd.ElemCount; ++i) {
            // Indices are relative to their command's VtxOffset, so the two must be added to get
            // the real vertex. An index that wrapped or used a wrong offset could land past the
            // end of the buffer.
            const unsigned v = cmd.VtxOffset + dl->IdxBuffer[static_cast<int>(cmd.IdxOffset + i)];
            ASSERT_LT(v, static_cast<unsigned>(dl->VtxBuffer.Size));
        }
    }
    EXPECT_GT(offsets, 0u);
}

int vertices_of(const ImDrawList* dl, Color32 color, int from = 0) {
    int n = 0;
    for (int i = from; i < dl->VtxBuffer.Size; ++i) n += dl->VtxBuffer[i].col == to_imgui(color);
    return n;
}

TEST(PaintSunburst, SegmentsCarryTheirNamesAlongTheArc) {
    Chart chart(three_folders());
    {
        // The block ends this context before the next one is created.
        test::HeadlessImGui imgui;
        paint_sunburst(imgui.list(), {0, 0, 600, 600}, chart.input(), DARK_BG, TEXT);
        // "large", "mid" and "small" on the first ring, "l", "m" and "s" too narrow or short
        // on the second: glyph quads of four vertices in the labels' black.
        const int glyphs = vertices_of(imgui.list(), label_color(1.0f)) / 4;
        // A lower bound of 5 + 3 = 8 glyphs: "small" or a name on the second ring may add more
        // without failing the test.
        EXPECT_GE(glyphs, static_cast<int>(std::string("largemid").size()));
    }
    {
        chart.queued = {test::node_named(*chart.rec.tree, {"large"})};
        test::HeadlessImGui imgui;
        paint_sunburst(imgui.list(), {0, 0, 600, 600}, chart.input(), DARK_BG, TEXT);
        EXPECT_GE(vertices_of(imgui.list(), label_color(0.55f)) / 4, 5);  // "large", queued
        // Without this "large" would keep its fainter label colour, and the last check, which
        // counts only full-opacity labels, would miss it.
        chart.queued.clear();
    }
    // Takes effect without a new Chart, since input() passes a pointer to these settings and the
    // painter reads them as it draws.
    chart.settings.show_labels = false;
    test::HeadlessImGui imgui;
    paint_sunburst(imgui.list(), {0, 0, 600, 600}, chart.input(), DARK_BG, TEXT);
    EXPECT_EQ(vertices_of(imgui.list(), label_color(1.0f)), 0);
}

TEST(PaintSunburst, TheCentreNamesTheFocusItsShareAndTheWayUp) {
    const Chart chart(three_folders());
    const std::uint32_t large = test::node_named(*chart.rec.tree, {"large"});
    const ChartRect rect{0, 0, 600, 600};
    struct Case {
        std::uint32_t focus;
        bool hovered;
        // Empty and 0 both mean that no share can be given; with 10,000 bytes "large" is 600 /
        // 10,000 of the disk.
        std::optional<std::uint64_t> disk;
        bool share, up;
    };
    const Case cases[] = {
        {0, true, std::nullopt, false, false},  // the root has no way up
        {large, true, 10'000, true, true},
        {large, false, 10'000, true, false},
        {large, true, 0, false, true},  // a disk of 0 bytes hides the share
    };
    for (const Case& c : cases) {
        // chart.segments was laid out from the root, so each focus needs its own layout. It has to
        // stay alive until the paint call is done.
        const std::vector<RingSegment> segs = build_view_layout(chart.rec.tree->nodes, chart.sizes, c.focus, c.focus, chart.settings);
        SunburstInput in = chart.input();
        in.segments = segs;
        in.layout_focus = c.focus;
        in.disk_total = c.disk;
        // The middle of the chart. The way up is expected only when the pointer is here and the
        // focus is not the root, as the second and third cases show.
        if (c.hovered) in.pointer = Point2{300, 300};
        test::HeadlessImGui imgui;
        paint_sunburst(imgui.list(), rect, in, DARK_BG, TEXT);
        EXPECT_GT(vertices_of(imgui.list(), TEXT), 0);                    // the name
        EXPECT_GT(vertices_of(imgui.list(), at_factor(TEXT, 0.85f)), 0);  // the size
        // Each centre text has its own factor of TEXT, so its colour alone tells whether it was
        // drawn: 0.85 for the size, 0.6 for the share and 0.7 for the way up.
        EXPECT_EQ(vertices_of(imgui.list(), at_factor(TEXT, 0.6f)) > 0, c.share) << c.focus;
        EXPECT_EQ(vertices_of(imgui.list(), at_factor(TEXT, 0.7f)) > 0, c.up) << c.focus;
    }
}

// The height of the vertices of one colour: the extent of a text drawn in it.
float height_of(const ImDrawList* dl, Color32 color) {
    const ImU32 packed = to_imgui(color);
    // Starts inside out, so a colour that never occurs gives a large negative height, which the
    // check on heights[0] rejects.
    float top = 1e9f, bottom = -1e9f;
    for (const ImDrawVert& v : dl->VtxBuffer)
        if (v.col == packed) {
            top = std::min(top, v.pos.y);
            bottom = std::max(bottom, v.pos.y);
        }
    return bottom - top;
}

TEST(PaintSunburst, TheCentreTextsAreInPointsAndGrowWithThePixelsPerPoint) {
    const Chart chart(three_folders());
    float heights[2] = {};
    for (const float ppp : {1.0f, 2.0f}) {
        SunburstInput in = chart.input();
        in.ppp = ppp;
        test::HeadlessImGui imgui(1200, 1200);
        // The rectangle is the same 1200 pixels for both runs and the hole's radius barely moves,
        // from 116.4 to 112.8, so a doubled text height can come only from ppp.
        paint_sunburst(imgui.list(), {0, 0, 1200, 1200}, in, DARK_BG, TEXT);
        heights[ppp > 1 ? 1 : 0] = height_of(imgui.list(), at_factor(TEXT, 0.85f));  // the size line
    }
    ASSERT_GT(heights[0], 4);
    // The tolerance leaves room for glyph edges that do not scale exactly.
    EXPECT_NEAR(heights[1] / heights[0], 2.0f, 0.25f) << heights[0] << " px, then " << heights[1] << " px";
}

TEST(PaintSunburst, AQueuedFocusHasWhiteTexts) {
    Chart chart(three_folders());
    // Node 0 is the root, which is also the focus of the chart's layout.
    chart.queued = {0};
    test::HeadlessImGui imgui;
    paint_sunburst(imgui.list(), {0, 0, 600, 600}, chart.input(), DARK_BG, TEXT);
    EXPECT_GT(vertices_of(imgui.list(), WHITE), 0);
    EXPECT_EQ(vertices_of(imgui.list(), TEXT), 0);
}

TEST(SectorMesh, WritesTwoVerticesPerStepInOneColour) {
    test::HeadlessImGui imgui;
    ImDrawList* dl = imgui.list();
    const int before = dl->VtxBuffer.Size;
    sector_mesh(dl, 100, 100, 20, 30, 0, 1, rgb(10, 200, 30));  // 10 steps of 3 points
    // The outer arc is 30 x 1 = 30 points long, so 10 steps need 11 angles, each with an inner and
    // an outer vertex: 22.
    ASSERT_EQ(dl->VtxBuffer.Size - before, 22);
    for (int i = before; i < dl->VtxBuffer.Size; ++i) EXPECT_EQ(dl->VtxBuffer[i].col, to_imgui(rgb(10, 200, 30)));
    // The last vertex is the outer one at the end angle, 100 + 30 x cos(1) = 116.2, which also
    // fixes the order within a pair: inner first, then outer.
    EXPECT_NEAR(dl->VtxBuffer[before + 21].pos.x, 100 + 30 * std::cos(1.0f), 1e-3);
}

}  // namespace
}  // namespace qf
