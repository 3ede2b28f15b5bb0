// Where the chart's segments go on screen and what the pointer is over: pure functions of
// the layout, the pose and the chart rectangle, so tests measure them directly.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/tree.h"
#include "rings/ring_layout.h"
#include "rings/view_pose.h"
#include "settings/settings_enums.h"

namespace qf {

struct ChartRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct Point2 {
    float x = 0, y = 0;
};

struct ChartGeometry {
    float cx = 0, cy = 0;
    float radius = 40;     // outer radius R
    float hole = 8;        // centre hole radius
    float thickness = 6;   // ring thickness T
    float ppp = 1;         // pixels per point: the chart's sizes in points become pixels with it
};

// R = max(min(W, H) / 2 - 18 pt, 40 pt), hole = R / 5, T = (R - hole) / rings; the rectangle is
// in pixels, `ppp` pixels per point.
ChartGeometry chart_geometry(ChartRect rect, std::uint32_t rings, float ppp = 1.0f);

// One drawn segment.
struct SectorItem {
    std::uint32_t segment = 0;  // index into the layout's segments
    float start_angle = 0, end_angle = 0;  // radians, y downward, -pi/2 is 12 o'clock
    float inner = 0, outer = 0;
    float alpha = 1;      // rings past the limit fade
    float hue_arg = 0;    // hue argument of the segment's colour position
    float depth = 0;      // ring depth counted from the view (1 = innermost)
    // The largest-items band along the outer edge: `band_count` entries of the frame's band
    // list from `band_first`, in a strip from `band_inner` to `outer`. No band when 0.
    float band_inner = 0;
    std::uint32_t band_first = 0;
    std::uint32_t band_count = 0;
};

// One item of a largest-items band: a tree node and the angles it takes in the strip.
struct BandItem {
    float start_angle = 0, end_angle = 0;
    std::uint32_t node = NO_NODE;
};

// The drawn items of `segments` under `pose`, in layout order; `rings` is the clamped ring
// count and `intro` scales every angle while the chart grows in.
std::vector<SectorItem> sector_items(std::span<const RingSegment> segments, const ViewPose& pose,
                                     const ChartGeometry& geo, std::uint32_t rings, float intro, Palette palette);

enum class HoverKind : std::uint8_t { Nothing, Centre, Segment, Band };

struct HoverTarget {
    HoverKind kind = HoverKind::Nothing;
    std::uint32_t segment = 0;  // Segment, Band: index into the layout's segments
    std::size_t item = 0;       // Segment, Band: index into the items
    std::uint32_t node = NO_NODE;  // Band: the band item's node
    friend bool operator==(const HoverTarget&, const HoverTarget&) = default;
};

// What `pointer` is over: the centre hole, the first item (layout order, so the inner ring
// wins on a shared edge) whose ring and angles hold it, or nothing. Inside an item's band
// strip the first band item (of `bands`) holding the angle wins over the segment. Outside
// the rectangle, or without a pointer, nothing.
HoverTarget hit_test(std::span<const SectorItem> items, const ChartGeometry& geo, ChartRect rect,
                     std::optional<Point2> pointer, std::span<const BandItem> bands = {});

// The angular step of one frame's arcs: chords of about 3 points on the outer edge, at most
// 720 steps around the circle. Every sector takes its vertices from this one grid, so
// neighbouring rings share angle steps and meet without pinholes.
float arc_grid_step(const ChartGeometry& geo);

// The angles of one arc from a0 to a1: both ends, and the grid multiples (counted from
// 12 o'clock) strictly between them. `step` <= 0 divides the arc evenly by its own outer
// length instead (ceil(outer * span / 3) steps within [1, 720]).
void arc_angles(float a0, float a1, float step, float outer, std::vector<float>& out);

// The closed outline of a sector: the outer arc forwards, then the inner arc back.
void arc_outline_points(float cx, float cy, float inner, float outer, float a0, float a1, float step,
                        std::vector<Point2>& out);

// A raised segment grown by its raise amount: thicker by a quarter of its thickness at
// full raise, never into the centre hole, and wider by a quarter of its angle (at most the
// full circle).
struct GrownSector {
    float inner = 0, outer = 0, a0 = 0, a1 = 0;
};
GrownSector grow_sector(const SectorItem& item, float raise, float hole);

// One shadow or glow layer around a grown sector: spread `spread` points at raise `raise`,
// `ppp` pixels per point.
GrownSector halo_layer(const GrownSector& g, float spread, float raise, float hole, float ppp);

}  // namespace qf
