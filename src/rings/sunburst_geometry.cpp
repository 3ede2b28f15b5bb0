/*
 * Turns the ring layout and the current view pose into pixel radii and screen angles, and finds
 * what lies under the pointer. chart_geometry sets the scale, sector_items places the segments
 * with it, and hit_test reads those same items, so drawing and hovering agree. The arc functions
 * turn angles into vertices, and grow_sector followed by halo_layer enlarges a raised item. Angles
 * run from -pi/2 at 12 o'clock and increase clockwise because y points down. The functions keep no
 * state between calls.
 */
#include "rings/sunburst_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "rings/palette.h"

namespace qf {

namespace {
constexpr float PI = std::numbers::pi_v<float>;
constexpr float TAU = 2.0f * PI;
}  // namespace

ChartGeometry chart_geometry(ChartRect rect, std::uint32_t rings, float ppp) {
    ChartGeometry g;
    g.ppp = ppp;
    const float w = rect.x1 - rect.x0, h = rect.y1 - rect.y0;
    g.cx = (rect.x0 + rect.x1) / 2.0f;
    g.cy = (rect.y0 + rect.y1) / 2.0f;
    // A 400 x 300 rectangle at ppp 1 gives 150 - 18 = 132, hence a hole of 26.4 and, with four
    // rings, a thickness of 26.4.
    g.radius = std::max(std::min(w, h) * 0.5f - 18.0f * ppp, 40.0f * ppp);
    // std::max keeps a NaN first argument, so it needs its own test.
    if (std::isnan(g.radius)) g.radius = 40.0f * ppp;
    g.hole = 0.2f * g.radius;
    g.thickness = (g.radius - g.hole) / static_cast<float>(std::max<std::uint32_t>(rings, 1));
    return g;
}

std::vector<SectorItem> sector_items(std::span<const RingSegment> segments, const ViewPose& pose,
                                     const ChartGeometry& geo, std::uint32_t rings, float intro, Palette palette) {
    std::vector<SectorItem> items;
    items.reserve(segments.size());
    // A floor on the width keeps the divisions below defined when the pose's window is empty.
    const double window = std::max(pose.end - pose.start, 1e-15);
    const double t = std::clamp(pose.depth, 0.0, 1.0);
    const auto ring_limit = static_cast<float>(rings);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const RingSegment& s = segments[i];
        // Clamping cuts a segment at the window's edges: in the window 0.25 to 0.75, a segment
        // from 0.5 to 1.0 becomes 0.5 to 1.0 of the circle, and one wholly outside shrinks to zero
        // width and is dropped below.
        const auto rel_start = static_cast<float>(std::clamp((s.start - pose.start) / window, 0.0, 1.0));
        const auto rel_end = static_cast<float>(std::clamp((s.end - pose.start) / window, 0.0, 1.0));
        if (!(rel_end - rel_start >= 0.00001f)) continue;
        const auto d = static_cast<float>(static_cast<double>(s.depth) - pose.depth);
        if (d > ring_limit + 1.0f) continue;
        // While the pose moves inward a ring sinks into the hole: at d = 0.5 its inner edge stays
        // at the hole and only half its thickness remains.
        const float inner = std::max(geo.hole + geo.thickness * (d - 1.0f), geo.hole);
        // Rings are one point apart; a sector half a point deep or less is not drawn.
        const float outer = geo.hole + geo.thickness * d - 1.0f * geo.ppp;
        if (!(inner + 0.5f * geo.ppp < outer)) continue;
        SectorItem it;
        it.segment = static_cast<std::uint32_t>(i);
        it.start_angle = rel_start * TAU * intro - PI / 2.0f;
        it.end_angle = rel_end * TAU * intro - PI / 2.0f;
        it.inner = inner;
        it.outer = outer;
        // With four rings, d = 4.25 gives 0.75 and d = 5 gives 0.
        it.alpha = std::clamp(ring_limit + 1.0f - d, 0.0f, 1.0f);
        // The colour uses the angles before `intro` scales them, so hues hold still while the
        // chart grows in.
        it.hue_arg = hue_arg_of(mix_palette_position(palette, t, pose.color_pos, rel_start, rel_end));
        it.depth = d;
        items.push_back(it);
    }
    return items;
}

HoverTarget hit_test(std::span<const SectorItem> items, const ChartGeometry& geo, ChartRect rect,
                     std::optional<Point2> pointer, std::span<const BandItem> bands) {
    if (!pointer) return {};
    const Point2 p = *pointer;
    if (!(p.x >= rect.x0 && p.x <= rect.x1 && p.y >= rect.y0 && p.y <= rect.y1)) return {};
    const float dx = p.x - geo.cx, dy = p.y - geo.cy;
    const float r = std::hypot(dx, dy);
    if (r < geo.hole) return {HoverKind::Centre, 0, 0};
    float theta = std::atan2(dy, dx);
    while (theta < -PI / 2.0f) theta += TAU;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const SectorItem& it = items[i];
        // The extra point on the outer side covers the gap between rings. The end angle is
        // exclusive, so neighbours in a ring do not both claim their shared edge.
        if (!(it.inner <= r && r <= it.outer + 1.0f * geo.ppp && it.start_angle <= theta && theta < it.end_angle)) continue;
        if (it.band_count > 0 && r >= it.band_inner) {
            for (const BandItem& b : bands.subspan(it.band_first, it.band_count))
                if (b.start_angle <= theta && theta < b.end_angle) return {HoverKind::Band, it.segment, i, b.node};
        }
        return {HoverKind::Segment, it.segment, i};
    }
    return {};
}

float arc_grid_step(const ChartGeometry& geo) {
    // At ppp 1 a radius of 100 gives 0.03 radians; from a radius of about 344 the limit of 720
    // steps takes over.
    return std::max(3.0f * geo.ppp / std::max(geo.radius, 1.0f), TAU / 720.0f);
}

void arc_angles(float a0, float a1, float step, float outer, std::vector<float>& out) {
    out.clear();
    const float span = a1 - a0;
    if (step <= 0.0f) {
        const float steps = std::ceil(outer * span / 3.0f);
        const int n = std::isnan(steps) ? 1 : static_cast<int>(std::clamp(steps, 1.0f, 720.0f));
        for (int j = 0; j <= n; ++j)
            out.push_back(j == n ? a1 : a0 + static_cast<float>(j) / static_cast<float>(n) * span);
        return;
    }
    out.push_back(a0);
    if (span > 0.0f) {
        // Grid points are counted from 12 o'clock so that every sector agrees on them.
        const float origin = -PI / 2.0f;
        // The first grid index past a0. With step 0.1 and ends 0.25 and 0.55 past 12 o'clock, the
        // result is 0.25, 0.3, 0.4, 0.5, 0.55.
        const float first = std::floor((a0 - origin) / step) + 1.0f;
        const float last_allowed = std::min((a1 - origin) / step, first + 4096.0f);
        for (float k = first; k < last_allowed; k += 1.0f) {
            const float a = origin + k * step;
            // Rounding can put a grid point on or past an end, which would repeat a vertex or fold
            // the arc back.
            if (a > a0 && a < a1) out.push_back(a);
        }
    }
    out.push_back(a1);
}

void arc_outline_points(float cx, float cy, float inner, float outer, float a0, float a1, float step,
                        std::vector<Point2>& out) {
    std::vector<float> angles;
    arc_angles(a0, a1, step, outer, angles);
    out.clear();
    out.reserve(angles.size() * 2);
    for (float a : angles) out.push_back({cx + outer * std::cos(a), cy + outer * std::sin(a)});
    for (auto it = angles.rbegin(); it != angles.rend(); ++it)
        out.push_back({cx + inner * std::cos(*it), cy + inner * std::sin(*it)});
}

GrownSector grow_sector(const SectorItem& item, float raise, float hole) {
    const float g = 1.0f + 0.25f * raise;
    const float grow = (g - 1.0f) * (item.outer - item.inner) / 2.0f;
    GrownSector out;
    out.inner = item.inner - grow;
    out.outer = item.outer + grow;
    // Pushed outward whole, so the grown thickness survives: 30 to 50 at full raise becomes 27.5
    // to 52.5, and with a hole of 30 ends as 30 to 55.
    if (out.inner < hole) {
        out.outer += hole - out.inner;
        out.inner = hole;
    }
    const float half = std::min((item.end_angle - item.start_angle) * g, TAU) / 2.0f;
    const float mid = (item.start_angle + item.end_angle) / 2.0f;
    out.a0 = mid - half;
    out.a1 = mid + half;
    return out;
}

GrownSector halo_layer(const GrownSector& g, float spread, float raise, float hole, float ppp) {
    const float rm = std::max((g.inner + g.outer) / 2.0f, 1.0f);
    const float s = spread * ppp * raise;
    // The spread as an angle at the middle radius: 10 pixels at radius 100 widen each side by 0.1
    // radians.
    const float ds = s / rm;
    GrownSector out;
    out.inner = std::max(g.inner - s, hole - 2.0f * ppp);
    out.outer = g.outer + s;
    // A layer that would meet itself becomes exactly one turn, since overlapping ends would blend
    // twice and show as a darker or brighter wedge.
    if (2.0f * ds + (g.a1 - g.a0) >= TAU) {
        out.a0 = g.a0;
        out.a1 = g.a0 + TAU;
    } else {
        out.a0 = g.a0 - ds;
        out.a1 = g.a1 + ds;
    }
    return out;
}

}  // namespace qf
