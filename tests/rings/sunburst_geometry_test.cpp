#include "rings/sunburst_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

// Its own namespace: test files are compiled in batches (tests/CMakeLists.txt), and its helpers'
// names are also used by other files' helpers.
namespace qf::sunburst_geometry_test {
namespace {

constexpr float PI = std::numbers::pi_v<float>;

RingSegment seg(double start, double end, std::uint32_t depth) {
    return {SegmentKind::Node, 1, 0, start, end, 1, 0, depth};
}

TEST(ChartGeometry, RadiiFollowTheArea) {
    struct Case {
        ChartRect rect;
        std::uint32_t rings;
        float radius, hole, thickness;
        float ppp = 1;
    };
    const Case cases[] = {
        {{0, 0, 100, 80}, 5, 40, 8, 6.4f},
        {{0, 0, 0, 0}, 5, 40, 8, 6.4f},
        {{10, 20, 610, 420}, 5, 182, 36.4f, 29.12f},
        {{0, 0, 1000, 1000}, 10, 482, 96.4f, 38.56f},
        // The 18-point margin and 40-point minimum at two pixels per point.
        {{0, 0, 1000, 1000}, 10, 464, 92.8f, 37.12f, 2},
        {{0, 0, 100, 80}, 5, 80, 16, 12.8f, 2},
    };
    for (const Case& c : cases) {
        const ChartGeometry g = chart_geometry(c.rect, c.rings, c.ppp);
        EXPECT_FLOAT_EQ(g.radius, c.radius);
        EXPECT_FLOAT_EQ(g.hole, c.hole);
        EXPECT_FLOAT_EQ(g.thickness, c.thickness);
        EXPECT_FLOAT_EQ(g.cx, (c.rect.x0 + c.rect.x1) / 2);
    }
}

TEST(SectorItems, RingsStackFromTheHoleAndFadePastTheLimit) {
    const ChartGeometry g = chart_geometry({0, 0, 100, 80}, 5);
    const RingSegment segs[] = {seg(0, 0.5, 1), seg(0, 0.5, 5), seg(0, 1, 6), seg(0.5, 0.500001, 1)};
    const auto items = sector_items(segs, ViewPose{}, g, 5, 1.0f, Palette::Rainbow);
    ASSERT_EQ(items.size(), 3u);  // the sliver narrower than 0.00001 is not drawn
    EXPECT_FLOAT_EQ(items[0].inner, 8);
    EXPECT_FLOAT_EQ(items[0].outer, 8 + 6.4f - 1);
    EXPECT_FLOAT_EQ(items[1].outer, 40 - 1);
    EXPECT_FLOAT_EQ(items[0].start_angle, -PI / 2);
    EXPECT_FLOAT_EQ(items[0].end_angle, PI / 2);
    EXPECT_EQ(items[2].alpha, 0.0f);  // one ring past the limit: present but transparent
    // While zooming out a ring at d = 5.5 is half transparent; at 6.1 it is skipped.
    ViewPose zooming;
    zooming.depth = 0.5;
    const auto mid = sector_items(segs, zooming, g, 5, 1.0f, Palette::Rainbow);
    ASSERT_EQ(mid.size(), 3u);
    EXPECT_FLOAT_EQ(mid[2].alpha, 0.5f);
    zooming.depth = -0.1;
    EXPECT_EQ(sector_items(segs, zooming, g, 5, 1.0f, Palette::Rainbow).size(), 2u);
}

TEST(SectorItems, GrowInScalesTheAngles) {
    const ChartGeometry g = chart_geometry({0, 0, 400, 400}, 5);
    const RingSegment segs[] = {seg(0, 1, 1)};
    const auto items = sector_items(segs, ViewPose{}, g, 5, 0.5f, Palette::Rainbow);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0].start_angle, -PI / 2);
    EXPECT_FLOAT_EQ(items[0].end_angle, PI / 2);  // 12 to 6 o'clock, the right half
}

TEST(HitTest, EdgesAndAngles) {
    const ChartRect rect{0, 0, 400, 400};
    const ChartGeometry g = chart_geometry(rect, 5);  // R 182, hole 36.4, T 29.12
    const RingSegment segs[] = {seg(0, 0.25, 1), seg(0.25, 1, 1), seg(0, 0.25, 2)};
    const auto items = sector_items(segs, ViewPose{}, g, 5, 1.0f, Palette::Rainbow);
    const float cx = 200, cy = 200;
    const auto at = [&](float r, float theta) {
        return hit_test(items, g, rect, Point2{cx + r * std::cos(theta), cy + r * std::sin(theta)});
    };
    struct Case {
        float r, theta;
        HoverKind kind;
        std::uint32_t segment;
    };
    const float ring1_outer = items[0].outer;
    const Case cases[] = {
        {0, 0, HoverKind::Centre, 0},
        {g.hole - 0.01f, 1, HoverKind::Centre, 0},
        {g.hole, -PI / 4, HoverKind::Segment, 0},         // on the hole's edge: the ring
        {50, -PI / 2, HoverKind::Segment, 0},             // 12 o'clock: the segment that starts there
        {50, 0.01f, HoverKind::Segment, 1},               // past 3 o'clock
        {50, -PI / 2 - 0.01f, HoverKind::Segment, 1},     // just before 12 o'clock wraps to the end
        {ring1_outer + 0.9f, -PI / 4, HoverKind::Segment, 0},  // one point outside still hits
        {ring1_outer + 0.95f, -PI / 4, HoverKind::Segment, 0},  // the gap: inner ring first
        {items[2].inner + 1, -PI / 4, HoverKind::Segment, 2},
        {items[2].inner + 1, PI / 2, HoverKind::Nothing, 0},  // no second ring there
        {g.radius + 5, 0, HoverKind::Nothing, 0},
    };
    for (const Case& c : cases) {
        const HoverTarget h = at(c.r, c.theta);
        EXPECT_EQ(h.kind, c.kind) << c.r << " " << c.theta;
        if (c.kind == HoverKind::Segment) {
            EXPECT_EQ(h.segment, c.segment) << c.r << " " << c.theta;
        }
    }
    EXPECT_EQ(hit_test(items, g, rect, std::nullopt).kind, HoverKind::Nothing);
    EXPECT_EQ(hit_test(items, g, rect, Point2{401, 200}).kind, HoverKind::Nothing);
}

TEST(ArcAngles, SectorsShareTheGrid) {
    const ChartGeometry g = chart_geometry({0, 0, 400, 400}, 5);
    const float step = arc_grid_step(g);
    std::vector<float> a, b, whole;
    arc_angles(-1.0f, 0.3f, step, 100, a);
    arc_angles(0.3f, 2.0f, step, 60, b);
    arc_angles(-1.0f, 2.0f, step, 150, whole);
    // The two neighbours together place exactly the vertices of the whole arc.
    std::vector<float> joined = a;
    joined.insert(joined.end(), b.begin() + 1, b.end());
    joined.erase(std::find(joined.begin(), joined.end(), 0.3f));
    std::erase(whole, 0.3f);
    EXPECT_EQ(joined, whole);
    for (std::size_t i = 1; i < whole.size(); ++i) EXPECT_LE(whole[i] - whole[i - 1], step * 1.0001f);
    // A full circle stays well inside one 16-bit reservation.
    arc_angles(-PI / 2, 3 * PI / 2, step, 10'000, whole);
    EXPECT_LE(whole.size() * 2, 65'535u);
    // Without a grid the arc is divided by its own length: about 3 points a chord.
    arc_angles(0, 1, 0, 30, whole);
    EXPECT_EQ(whole.size(), 11u);
    arc_angles(0, 2 * PI, 0, 1e6f, whole);
    EXPECT_EQ(whole.size(), 721u);
}

TEST(GrowSector, RaisedSegmentsGrowOutwardAndWider) {
    SectorItem first;
    first.inner = 36;
    first.outer = 64;
    first.start_angle = 0;
    first.end_angle = 1;
    const GrownSector g = grow_sector(first, 1.0f, 36);
    EXPECT_FLOAT_EQ(g.inner, 36);  // the first ring grows only outward
    EXPECT_FLOAT_EQ(g.outer, 64 + 7);
    EXPECT_FLOAT_EQ(g.a0, 0.5f - 0.625f);
    EXPECT_FLOAT_EQ(g.a1, 0.5f + 0.625f);
    SectorItem whole = first;
    whole.start_angle = -PI / 2;
    whole.end_angle = 3 * PI / 2;
    const GrownSector w = grow_sector(whole, 1.0f, 36);
    EXPECT_FLOAT_EQ(w.a1 - w.a0, 2 * PI);
    const GrownSector halo = halo_layer(w, 10, 1.0f, 36, 1.0f);
    EXPECT_FLOAT_EQ(halo.a1 - halo.a0, 2 * PI);
    EXPECT_FLOAT_EQ(halo.inner, 34);  // never further in than two points into the hole
    // Spreads and the margin are points: at 2 pixels per point twice the pixels.
    const GrownSector dense = halo_layer(g, 3, 1.0f, 36, 2.0f);
    EXPECT_FLOAT_EQ(dense.outer, g.outer + 6);
    EXPECT_FLOAT_EQ(dense.inner, 32);
}

TEST(SectorItems, RingsAreOnePointApartAndAPointerOnePointOutsideStillHits) {
    for (const float ppp : {1.0f, 2.0f}) {
        const ChartRect rect{0, 0, 400 * ppp, 400 * ppp};
        const ChartGeometry g = chart_geometry(rect, 5, ppp);
        const RingSegment segs[] = {seg(0, 1, 1), seg(0, 0.5, 2)};
        const auto items = sector_items(segs, ViewPose{}, g, 5, 1.0f, Palette::Rainbow);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_FLOAT_EQ(items[1].inner - items[0].outer, 1.0f * ppp) << ppp;
        const float just_outside = items[1].outer + 0.9f * ppp;
        const Point2 pointer{g.cx + just_outside * 0.7071f, g.cy + just_outside * 0.7071f};
        const HoverTarget hit = hit_test(items, g, rect, pointer);
        EXPECT_EQ(hit.kind, HoverKind::Segment) << ppp;
        EXPECT_EQ(hit.item, 1u) << ppp;
    }
}

}  // namespace
}  // namespace qf::sunburst_geometry_test
