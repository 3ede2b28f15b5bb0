/*
 * Draws one frame of the sunburst chart into an ImGui draw list and returns what the pointer is
 * over. paint_sunburst computes the geometry, items, bands and hover target first, then paints in
 * layers: flat sectors with their bands, separators, highlight outlines, labels, raised segments
 * with shadow and glow, and last the centre disc. Raised segments are set aside in the flat pass
 * and painted later so that their halos cover their neighbours. Frame carries the shared inputs
 * through the passes, and per-thread buffers hold the temporary geometry.
 */
#include "rings/sunburst_painter.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/tree.h"
#include "core/queue_coverage.h"
#include "core/tree_query.h"
#include "rings/chart_settings.h"
#include "rings/largest_band.h"
#include "rings/palette.h"
#include "settings/format.h"
#include "settings/node_label.h"
#include "settings/settings.h"
#include "settings/text_lookup.h"

namespace qf {

namespace {

// Reused between calls so that a frame allocates nothing once warmed up.
struct Scratch {
    std::vector<float> angles;
    std::vector<Point2> points;
    std::vector<ImVec2> path;
};

// One buffer set per thread, shared by the helpers below. Each helper refills what it uses and
// finishes with it before returning, so a reference to the contents must not be kept across
// another helper call.
Scratch& scratch() {
    static thread_local Scratch s;
    return s;
}

// Writes one sector as its own reservation. Every sector has at most 2 * 4098 vertices,
// far below what a 16-bit index reaches; the draw list starts a new vertex offset when a
// reservation would pass 65,536.
void write_sector(ImDrawList* dl, float cx, float cy, float inner, float outer, std::span<const float> angles,
                  ImU32 col) {
    const auto n = static_cast<int>(angles.size());
    if (n < 2 || (col & IM_COL32_A_MASK) == 0) return;
    // n angles make n - 1 quads of two triangles each: three angles need 12 indices and 6
    // vertices. The loops below must write exactly that many.
    dl->PrimReserve((n - 1) * 6, n * 2);
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    // Read after PrimReserve, which may start a new vertex offset and reset the index, and before
    // PrimWriteVtx, which advances it.
    const auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
    for (float a : angles) {
        const float c = std::cos(a), s = std::sin(a);
        dl->PrimWriteVtx(ImVec2(cx + inner * c, cy + inner * s), uv, col);
        dl->PrimWriteVtx(ImVec2(cx + outer * c, cy + outer * s), uv, col);
    }
    for (int j = 0; j + 1 < n; ++j) {
        // Vertices alternate inner and outer, so b and b + 1 lie on angle j, and b + 2 and b + 3
        // on angle j + 1. The two triangles share the diagonal from b + 1 to b + 2.
        const auto b = static_cast<ImDrawIdx>(base + 2 * j);
        dl->PrimWriteIdx(b);
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(b + 1));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(b + 2));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(b + 1));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(b + 3));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(b + 2));
    }
}

// Fills a sector with vertices from the frame's common angle grid. `step` must be the frame's own
// value, or edges shared with neighbouring rings no longer line up.
void grid_sector(ImDrawList* dl, const ChartGeometry& geo, float step, float inner, float outer, float a0, float a1,
                 Color32 color) {
    Scratch& s = scratch();
    arc_angles(a0, a1, step, outer, s.angles);
    write_sector(dl, geo.cx, geo.cy, inner, outer, s.angles, to_imgui(color));
}

// Strokes the whole border of a sector, both arcs and both straight sides; the closed flag
// supplies the side that joins the last point to the first. A width that is zero, negative or NaN
// draws nothing.
void stroke_outline(ImDrawList* dl, float cx, float cy, float inner, float outer, float a0, float a1, float step,
                    float width, Color32 color) {
    if (!(width > 0.0f) || color.a == 0) return;
    Scratch& s = scratch();
    arc_outline_points(cx, cy, inner, outer, a0, a1, step, s.points);
    s.path.resize(s.points.size());
    for (std::size_t i = 0; i < s.points.size(); ++i) s.path[i] = ImVec2(s.points[i].x, s.points[i].y);
    dl->AddPolyline(s.path.data(), static_cast<int>(s.path.size()), to_imgui(color), ImDrawFlags_Closed, width);
}

// Without coverage data nothing counts as queued.
bool queued(const QueueCoverage* coverage, const std::vector<TreeNode>& nodes, std::uint32_t node) {
    return coverage != nullptr && queued_in_effect(*coverage, nodes, node);
}

bool segment_queued(const SunburstInput& in, const RingSegment& seg) {
    // A files or small-items segment stands for several entries and is judged by its parent.
    return queued(in.queue_coverage, in.tree->nodes, seg.kind == SegmentKind::Node ? seg.node : seg.parent);
}

Color32 premultiplied_white(float alpha) {
    // All four bytes get the same rounded value, the colour already being scaled by its opacity:
    // 0.5 gives 127.5 + 0.5, stored as 128.
    const auto v = static_cast<std::uint8_t>(std::clamp(alpha * 255.0f + 0.5f, 0.0f, 255.0f));
    return {v, v, v, v};
}

// A segment held back from the flat pass. `item` indexes the frame's item list, and `color` is the
// base colour, before highlighting and before its opacity is set, both of which paint_raised adds.
struct Raised {
    std::size_t item = 0;
    Hsva color;
    float raise = 0;
    bool is_queued = false;
    bool highlighted = false;
    bool selected = false;
};

// The spread is in points and the strength is the opacity, both as they are at full raise; the
// raise amount scales them down.
struct HaloLayer {
    float spread, strength;
};

// One stroke of the outline list, drawn in the order it was added.
struct Stroke {
    float inner, outer, a0, a1, width;
    Color32 color;
};

// What every pass of one frame reads.
struct Frame {
    // The references and the span point at paint_sunburst's inputs and locals, so a Frame must not
    // outlive that call, and the band list must not change once the Frame is built.
    ImDrawList* dl;
    const SunburstInput& in;
    const ChartGeometry& geo;
    float step;
    bool dark;
    Color32 background;
    const HoverTarget& hover;
    std::span<const BandItem> bands;
};

std::string segment_text(const SunburstInput& in, const RingSegment& seg) {
    switch (seg.kind) {
        case SegmentKind::Files: return tr_plural("scan.files", seg.count);
        case SegmentKind::SmallItems: return tr_plural("sunburst.small_items", seg.count);
        case SegmentKind::Node: break;
    }
    return node_label(in.tree->nodes, seg.node);  // laid out once it is fitted to its arc
}

// Appends the band sectors of `item` between radii `inner` and `outer` and angles mapped
// from the flat item's onto [a0, a1]; separators go into `strokes`.
void band_pass(const Frame& f, const SectorItem& item, bool segment_queued_flag, float inner, float outer, float a0,
               float a1, std::vector<Stroke>& strokes) {
    const auto& nodes = f.in.tree->nodes;
    // The floor avoids a division by zero for an item without width.
    const float flat_span = std::max(item.end_angle - item.start_angle, 0.000001f);
    const auto band = f.bands.subspan(item.band_first, item.band_count);
    for (std::size_t k = 0; k < band.size(); ++k) {
        const BandItem& b = band[k];
        // The band item keeps its share of the segment when the segment grows. With a flat item
        // from 0 to 0.4 grown to -0.05 to 0.45, a band item from 0.1 to 0.2 lands on 0.075 to 0.2.
        // In the flat pass both ranges are equal and the angles stay as they were.
        const float b0 = a0 + (a1 - a0) * (b.start_angle - item.start_angle) / flat_span;
        const float b1 = a0 + (a1 - a0) * (b.end_angle - item.start_angle) / flat_span;
        // A queued segment marks its whole band; otherwise each band item is judged by its own
        // node.
        const bool q = segment_queued_flag || queued(f.in.queue_coverage, nodes, b.node);
        const bool hovered = f.hover.kind == HoverKind::Band && f.hover.node == b.node;
        Hsva c = band_item_hsva(nodes, f.in.settings->palette, b.node, item.hue_arg, item.depth, k, q, hovered);
        c.a = q ? item.alpha * 0.5f : item.alpha;
        grid_sector(f.dl, f.geo, f.step, inner, outer, b0, b1, hsva_to_color(c));
        // Items no longer than 3 points on the outer edge get no separator, which would cover much
        // of their colour.
        if ((b1 - b0) * outer > 3.0f * f.geo.ppp)
            strokes.push_back({inner, outer, b0, b1, 0.6f * f.geo.ppp, at_factor(f.background, item.alpha)});
    }
}

// Runs after the fills it belongs to, since a neighbour's fill drawn later would hide half of a
// shared line.
void paint_strokes(const Frame& f, std::span<const Stroke> strokes) {
    for (const Stroke& k : strokes)
        stroke_outline(f.dl, f.geo.cx, f.geo.cy, k.inner, k.outer, k.a0, k.a1, f.step, k.width, k.color);
}

// Paints one raised segment from back to front: shadow, glow, body, band, a wide soft outline, a
// narrow bright outline and the label. All of them start from the grown shape, so they rise and
// sink together as the raise amount changes.
void paint_raised(const Frame& f, const SectorItem& item, const Raised& r) {
    const float rho = r.raise, alpha = item.alpha;
    const ChartGeometry& geo = f.geo;
    ImDrawList* dl = f.dl;
    const GrownSector g = grow_sector(item, rho, geo.hole);
    if (rho > 0.0001f && alpha > 0.0001f) {
        // The layers go from widest to narrowest and overlap, so the shadow builds up towards the
        // segment's edge.
        static constexpr HaloLayer shadow_dark[] = {{10, 0.08f}, {6, 0.14f}, {3, 0.20f}};
        static constexpr HaloLayer shadow_light[] = {{11, 0.07f}, {6.5f, 0.13f}, {3, 0.18f}};
        for (const HaloLayer& l : f.dark ? shadow_dark : shadow_light) {
            const GrownSector h = halo_layer(g, l.spread, rho, geo.hole, geo.ppp);
            const float a = std::clamp(l.strength * rho * alpha, 0.0f, 1.0f);
            grid_sector(dl, geo, f.step, h.inner, h.outer, h.a0, h.a1, at_factor(BLACK, a));
        }
        const float s = r.color.s;
        // The glow takes its saturation from the segment, within limits that depend on the
        // background. For a saturation of 0.8 the outer layers get 0.4 on dark and 0.92 on light,
        // and the inner ones 0.16 and 0.52.
        const float so = f.dark ? std::min(0.5f * s, 0.6f) : std::clamp(1.15f * s, 0.45f, 0.95f);
        const float vo = f.dark ? 1.0f : 0.98f;
        const float si = f.dark ? std::min(0.2f * s, 0.25f) : std::clamp(0.65f * s, 0.25f, 0.75f);
        static constexpr HaloLayer glow[] = {{16, 0.08f}, {12, 0.14f}, {8.5f, 0.22f}, {5.5f, 0.34f}, {2.8f, 0.5f}};
        for (std::size_t i = 0; i < std::size(glow); ++i) {
            const GrownSector h = halo_layer(g, glow[i].spread, rho, geo.hole, geo.ppp);
            const float a = std::clamp(glow[i].strength * rho * alpha, 0.0f, 1.0f);
            // The three wide layers use the outer tint; the two nearest the segment use the paler
            // inner one at full brightness.
            const Hsva c = i < 3 ? Hsva{r.color.h, so, vo, a} : Hsva{r.color.h, si, 1.0f, a};
            grid_sector(dl, geo, f.step, h.inner, h.outer, h.a0, h.a1, hsva_to_color(c));
        }
    }
    // A highlighted segment has its full highlight at once, even while its raise is still small;
    // others fade with the raise.
    const float w = r.highlighted ? 1.0f : rho;
    Hsva body = highlight_raised(r.color, w);
    body.a = r.is_queued ? alpha * 0.5f : alpha;
    grid_sector(dl, geo, f.step, g.inner, g.outer, g.a0, g.a1, hsva_to_color(body));
    float label_outer = g.outer;
    if (item.band_count > 0) {
        // The same factor as in grow_sector, so the band thickens with its segment. An item from
        // 40 to 60 with its band from 56 has, at full raise, an outer edge of 62.5 and a strip of
        // 5 instead of 4, starting at 57.5. The strip cannot start inside the segment's inner
        // edge.
        const float growth = 1.0f + 0.25f * rho;
        const float band_inner = std::max(g.outer - growth * (item.outer - item.band_inner), g.inner);
        // Separate from the flat pass's list and painted at once, so these separators lie above
        // this body but below raised segments drawn later.
        static thread_local std::vector<Stroke> strokes;
        strokes.clear();
        band_pass(f, item, r.is_queued, band_inner, g.outer, g.a0, g.a1, strokes);
        paint_strokes(f, strokes);
        label_outer = band_inner;
    }
    // Starts once the raise passes 0.05 and reaches 5 points wide at full raise.
    if (5.0f * rho > 0.25f)
        stroke_outline(dl, geo.cx, geo.cy, g.inner, g.outer, g.a0, g.a1, f.step, 5.0f * rho * geo.ppp,
                       premultiplied_white(0.38f * rho * alpha));
    // Below a weight of 0.05 the outline is the ordinary separator in the background's colour.
    // Above it the line turns white, and its width runs from about 1 point to 2.8 at full weight.
    const Color32 stroke =
        w > 0.05f ? premultiplied_white(w * (0.92f + 0.08f * rho) * alpha) : at_factor(f.background, alpha);
    stroke_outline(dl, geo.cx, geo.cy, g.inner, g.outer, g.a0, g.a1, f.step, (1.0f + 1.8f * w) * geo.ppp,
                   stroke);
    const RingSegment& seg = f.in.segments[item.segment];
    // Tested on the grown shape, so a segment too small for a label when flat can gain one as it
    // rises.
    if (segment_gets_label(f.in.settings->show_labels, g.inner, g.outer, label_outer, g.a0, g.a1, geo.ppp)) {
        const ArcLabel label{segment_text(f.in, seg), (g.inner + label_outer) / 2.0f, g.a0, g.a1,
                             r.is_queued ? alpha * 0.55f : alpha};
        paint_segment_label(dl, geo.cx, geo.cy, label, f.in.label_fonts);
    }
}

// Draws `text` centred on (x, y) at `size`.
void centred_text(ImDrawList* dl, const ImFont* font, float size, float x, float y, std::string_view text,
                  Color32 color) {
    if (text.empty() || color.a == 0) return;
    // The huge limit and the zero wrap width measure the text as one unwrapped run. Both ends are
    // passed because a string_view need not end in a null byte.
    const ImVec2 extent = const_cast<ImFont*>(font)->CalcTextSizeA(size, 1e30f, 0.0f, text.data(),
                                                                   text.data() + text.size());
    dl->AddText(font, size, ImVec2(x - extent.x / 2.0f, y - extent.y / 2.0f), to_imgui(color), text.data(),
                text.data() + text.size());
}

// The share of the disk in whole percent: "<1%" for a sliver, else rounded.
std::string disk_share_text(std::uint64_t part, std::uint64_t total) {
    // `total` must not be zero; paint_centre checks that before calling. A share of 0 gives "0%",
    // 0.4 gives "<1%" and 1.5 rounds to "2%".
    const double pct = static_cast<double>(part) / static_cast<double>(total) * 100.0;
    if (pct > 0.0 && pct < 1.0) return "<1%";
    return std::to_string(std::llround(pct)) + "%";
}

// Paints the centre disc and up to four lines of text for the focused node: name, size, share of
// the disk and the hint for going up. A queued focus gets a red disc and replaces the caller's
// text colour with white.
void paint_centre(const Frame& f, Color32 text_color) {
    const SunburstInput& in = f.in;
    const auto& nodes = in.tree->nodes;
    const ChartGeometry& geo = f.geo;
    const std::uint32_t focus = in.layout_focus;
    const bool centre_hovered = f.hover.kind == HoverKind::Centre;
    // The index is checked before the coverage lookup, as the focus may lie outside the node list.
    const bool focus_queued = focus < nodes.size() && queued(in.queue_coverage, nodes, focus);
    Color32 fill, stroke;
    float stroke_width;
    if (focus_queued) {
        fill = {93, 21, 23, 128};
        stroke = rgb(235, 75, 75);
        stroke_width = 2.0f * geo.ppp;
        text_color = WHITE;
    } else {
        fill = at_factor(f.background, centre_hovered ? 1.6f : 1.25f);
        stroke = at_factor(text_color, 0.25f);
        stroke_width = 1.0f * geo.ppp;
    }
    // Two points inside the hole, the same limit at which halo_layer stops, so a raised segment's
    // glow ends at the disc's edge.
    const float disc = geo.hole - 2.0f * geo.ppp;
    if (disc > 0.0f) {
        f.dl->AddCircleFilled(ImVec2(geo.cx, geo.cy), disc, to_imgui(fill));
        f.dl->AddCircle(ImVec2(geo.cx, geo.cy), disc, to_imgui(stroke), 0, stroke_width);
    }
    // Without a valid focus the disc is still drawn, but there is no node to describe.
    if (focus >= nodes.size()) return;
    const ImFont* font = in.text_font ? in.text_font : ImGui::GetFont();
    const std::uint64_t size = focus < in.sizes.size() ? in.sizes[focus] : 0;
    std::optional<std::string> share;
    const float pt = geo.ppp;
    // The share needs a known, non-zero disk total and a hole of at least 38 points, as a third
    // line does not fit in less.
    if (in.disk_total && *in.disk_total != 0 && geo.hole >= 38.0f * pt)
        share = tr_args(current_language(), "sunburst.of_disk",
                        {{"pct", disk_share_text(size, *in.disk_total)}, {"total", format_size(*in.disk_total)}});
    // Makes room for the share line. Without it, name and size sit at -9 and +9 points from the
    // centre; with it they move to -16 and +2, the share goes to +18, and the hint drops from +28
    // to +42.
    const float o = share ? 7.0f * pt : 0.0f;
    // The name may take 1.6 hole radii, 64 pixels for a hole of 40, and is left out when not even
    // a shortened form fits.
    if (auto name = fit_label(*font, 13.0f * pt, node_label(nodes, focus), 1.6f * geo.hole))
        centred_text(f.dl, font, 13.0f * pt, geo.cx, geo.cy - 9.0f * pt - o, *name, text_color);
    centred_text(f.dl, font, 15.0f * pt, geo.cx, geo.cy + 9.0f * pt - o, format_size(size),
                 at_factor(text_color, 0.85f));
    if (share) {
        if (auto line = fit_label(*font, 11.5f * pt, *share, 1.7f * geo.hole))
            centred_text(f.dl, font, 11.5f * pt, geo.cx, geo.cy + 18.0f * pt, *line, at_factor(text_color, 0.6f));
    }
    // A root has no parent to go up to, so it shows no hint.
    if (centre_hovered && nodes[focus].parent != NO_NODE)
        centred_text(f.dl, font, 11.0f * pt, geo.cx, geo.cy + 28.0f * pt + 2.0f * o,
                     "\xE2\xAC\x86 " + tr_current("sunburst.up"), at_factor(text_color, 0.7f));
}

}  // namespace

// Fills a single sector outside the frame's grid: the zero step makes arc_angles divide the arc by
// its own outer length. Sectors drawn this way do not share vertices with their neighbours.
void sector_mesh(ImDrawList* draw_list, float cx, float cy, float inner, float outer, float a0, float a1,
                 Color32 color) {
    Scratch& s = scratch();
    arc_angles(a0, a1, 0.0f, outer, s.angles);
    write_sector(draw_list, cx, cy, inner, outer, s.angles, to_imgui(color));
}

// Returns an empty hover target and draws nothing when the tree or the settings are missing. The
// target returned is the one this frame was painted with, and its item index refers to this
// frame's items.
HoverTarget paint_sunburst(ImDrawList* dl, ChartRect rect, const SunburstInput& in, Color32 background,
                           Color32 text_color) {
    if (!in.tree || !in.settings) return {};
    const Settings& settings = *in.settings;
    // The same ring count goes to the geometry and to the items; with different counts the fading
    // ring would not match the radius.
    const std::uint32_t rings = effective_rings(settings.rings);
    const ChartGeometry geo = chart_geometry(rect, rings, in.ppp);
    const float step = arc_grid_step(geo);
    std::vector<SectorItem> items =
        sector_items(in.segments, in.pose, geo, rings, std::clamp(in.intro, 0.0f, 1.0f), settings.palette);
    static thread_local std::vector<BandItem> bands;
    // Must come before hit_test: sector_items leaves the items without bands, and both the hit
    // test and the drawing read the band ranges and the list from here.
    build_bands(items, in.segments, *in.tree, in.sizes, settings, bands, in.ppp);
    const HoverTarget hover = hit_test(items, geo, rect, in.pointer, bands);
    // The three channels sum to less than 384, an average below 128.
    const bool dark = int{background.r} + background.g + background.b < 384;
    const auto& nodes = in.tree->nodes;
    const Frame frame{dl, in, geo, step, dark, background, hover, bands};

    // Flat pass: sectors and band items first (one mesh), outlines after them.
    std::vector<Raised> raised;
    static thread_local std::vector<Stroke> strokes;
    static thread_local std::vector<ArcLabel> labels;
    strokes.clear();
    labels.clear();
    std::vector<std::size_t> highlighted;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const SectorItem& it = items[i];
        const RingSegment& seg = in.segments[it.segment];
        const bool is_node = seg.kind == SegmentKind::Node;
        // Hovering a band item also highlights the segment that carries it.
        const bool hovered_item = (hover.kind == HoverKind::Segment || hover.kind == HoverKind::Band) && hover.item == i;
        const bool hl = hovered_item || (is_node && (seg.node == in.list_hover || seg.node == in.chart_selection));
        const bool sel = is_node && seg.node == in.chart_selection;
        const bool q = segment_queued(in, seg);
        Hsva c = q ? queued_hsva(nodes, seg.kind, seg.node, it.depth)
                   : node_hsva(nodes, settings.palette, seg.kind, seg.node, it.hue_arg, it.depth);
        if (is_node) {
            const auto found = std::find_if(in.raised.begin(), in.raised.end(),
                                            [&](const auto& r) { return r.first == seg.node; });
            const float rho = found == in.raised.end() ? 0.0f : found->second;
            // Raised segments skip the rest of the flat pass, including their band, separator and
            // label, because paint_raised draws all of these at the grown size.
            if (rho > 0.0001f) {
                raised.push_back({i, c, rho, q, hl, sel});
                continue;
            }
        }
        if (hl) {
            c = highlight_flat(c);
            highlighted.push_back(i);
        }
        // Set last, after any highlighting, so that the item's fading and the half opacity of
        // queued segments decide the result.
        c.a = q ? it.alpha * 0.5f : it.alpha;
        grid_sector(dl, geo, step, it.inner, it.outer, it.start_angle, it.end_angle, hsva_to_color(c));
        if (it.band_count > 0) band_pass(frame, it, q, it.band_inner, it.outer, it.start_angle, it.end_angle, strokes);
        // The arc is measured at mid-ring. For slivers of 2.5 points or less the line would
        // swallow the fill.
        if ((it.end_angle - it.start_angle) * (it.inner + it.outer) / 2.0f > 2.5f * geo.ppp)
            strokes.push_back(
                {it.inner, it.outer, it.start_angle, it.end_angle, 1.0f * geo.ppp, at_factor(background, it.alpha)});
        // The text is looked up only for segments that pass the size tests.
        const float label_outer = it.band_count > 0 ? it.band_inner : it.outer;
        if (segment_gets_label(settings.show_labels, it.inner, it.outer, label_outer, it.start_angle, it.end_angle,
                               geo.ppp))
            labels.push_back({segment_text(in, seg), (it.inner + label_outer) / 2.0f, it.start_angle, it.end_angle,
                              q ? it.alpha * 0.55f : it.alpha});
    }
    paint_strokes(frame, strokes);
    // Drawn after all the separators, which would otherwise cut into the bright outline along
    // shared edges.
    for (std::size_t i : highlighted) {
        const SectorItem& it = items[i];
        stroke_outline(dl, geo.cx, geo.cy, it.inner, it.outer, it.start_angle, it.end_angle, step, 2.0f * geo.ppp,
                       premultiplied_white(0.9f * it.alpha));
    }
    // Labels wait until the flat fills and outlines are down, so that none of those can cover the
    // text.
    for (const ArcLabel& label : labels) paint_segment_label(dl, geo.cx, geo.cy, label, in.label_fonts);

    // Raised segments: fading ones first, the selection on top, the most raised last.
    std::stable_sort(raised.begin(), raised.end(), [](const Raised& a, const Raised& b) {
        // The selection outranks the raise amount, so it stays above a segment raised higher.
        // Equal entries keep their layout order, which keeps overlaps from flickering between
        // frames.
        if (a.selected != b.selected) return !a.selected;
        return a.raise < b.raise;
    });
    for (const Raised& r : raised) paint_raised(frame, items[r.item], r);

    paint_centre(frame, text_color);
    return hover;
}

}  // namespace qf
