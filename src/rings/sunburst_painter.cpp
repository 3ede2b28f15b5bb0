#include "rings/sunburst_painter.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/tree.h"
#include "core/tree_query.h"
#include "rings/chart_settings.h"
#include "rings/palette.h"
#include "settings/settings.h"

namespace qf {

namespace {

// Reused between calls so that a frame allocates nothing once warmed up.
struct Scratch {
    std::vector<float> angles;
    std::vector<Point2> points;
    std::vector<ImVec2> path;
};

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
    dl->PrimReserve((n - 1) * 6, n * 2);
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    const auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
    for (float a : angles) {
        const float c = std::cos(a), s = std::sin(a);
        dl->PrimWriteVtx(ImVec2(cx + inner * c, cy + inner * s), uv, col);
        dl->PrimWriteVtx(ImVec2(cx + outer * c, cy + outer * s), uv, col);
    }
    for (int j = 0; j + 1 < n; ++j) {
        const auto b = static_cast<ImDrawIdx>(base + 2 * j);
        dl->PrimWriteIdx(b);
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(b + 1));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(b + 2));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(b + 1));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(b + 3));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(b + 2));
    }
}

void grid_sector(ImDrawList* dl, const ChartGeometry& geo, float step, float inner, float outer, float a0, float a1,
                 Color32 color) {
    Scratch& s = scratch();
    arc_angles(a0, a1, step, outer, s.angles);
    write_sector(dl, geo.cx, geo.cy, inner, outer, s.angles, to_imgui(color));
}

void stroke_outline(ImDrawList* dl, float cx, float cy, float inner, float outer, float a0, float a1, float step,
                    float width, Color32 color) {
    if (!(width > 0.0f) || color.a == 0) return;
    Scratch& s = scratch();
    arc_outline_points(cx, cy, inner, outer, a0, a1, step, s.points);
    s.path.resize(s.points.size());
    for (std::size_t i = 0; i < s.points.size(); ++i) s.path[i] = ImVec2(s.points[i].x, s.points[i].y);
    dl->AddPolyline(s.path.data(), static_cast<int>(s.path.size()), to_imgui(color), ImDrawFlags_Closed, width);
}

bool queued(std::span<const std::uint32_t> queue, const std::vector<TreeNode>& nodes, std::uint32_t node) {
    return !queue.empty() && node != NO_NODE && is_within_any(queue, nodes, node);
}

bool segment_queued(const SunburstInput& in, const RingSegment& seg) {
    return queued(in.cleanup_queue, in.tree->nodes, seg.kind == SegmentKind::Node ? seg.node : seg.parent);
}

Color32 premultiplied_white(float alpha) {
    const auto v = static_cast<std::uint8_t>(std::clamp(alpha * 255.0f + 0.5f, 0.0f, 255.0f));
    return {v, v, v, v};
}

struct Raised {
    std::size_t item = 0;
    Hsva color;
    float raise = 0;
    bool is_queued = false;
    bool highlighted = false;
    bool selected = false;
};

struct HaloLayer {
    float spread, strength;
};

void paint_raised(ImDrawList* dl, const ChartGeometry& geo, float step, const SectorItem& item, const Raised& r,
                  bool dark, Color32 background) {
    const float rho = r.raise, alpha = item.alpha;
    const GrownSector g = grow_sector(item, rho, geo.hole);
    if (rho > 0.0001f && alpha > 0.0001f) {
        static constexpr HaloLayer shadow_dark[] = {{10, 0.08f}, {6, 0.14f}, {3, 0.20f}};
        static constexpr HaloLayer shadow_light[] = {{11, 0.07f}, {6.5f, 0.13f}, {3, 0.18f}};
        for (const HaloLayer& l : dark ? shadow_dark : shadow_light) {
            const GrownSector h = halo_layer(g, l.spread, rho, geo.hole);
            const float a = std::clamp(l.strength * rho * alpha, 0.0f, 1.0f);
            grid_sector(dl, geo, step, h.inner, h.outer, h.a0, h.a1, at_factor(BLACK, a));
        }
        const float s = r.color.s;
        const float so = dark ? std::min(0.5f * s, 0.6f) : std::clamp(1.15f * s, 0.45f, 0.95f);
        const float vo = dark ? 1.0f : 0.98f;
        const float si = dark ? std::min(0.2f * s, 0.25f) : std::clamp(0.65f * s, 0.25f, 0.75f);
        static constexpr HaloLayer glow[] = {{16, 0.08f}, {12, 0.14f}, {8.5f, 0.22f}, {5.5f, 0.34f}, {2.8f, 0.5f}};
        for (std::size_t i = 0; i < std::size(glow); ++i) {
            const GrownSector h = halo_layer(g, glow[i].spread, rho, geo.hole);
            const float a = std::clamp(glow[i].strength * rho * alpha, 0.0f, 1.0f);
            const Hsva c = i < 3 ? Hsva{r.color.h, so, vo, a} : Hsva{r.color.h, si, 1.0f, a};
            grid_sector(dl, geo, step, h.inner, h.outer, h.a0, h.a1, hsva_to_color(c));
        }
    }
    const float w = r.highlighted ? 1.0f : rho;
    Hsva body = highlight_raised(r.color, w);
    body.a = r.is_queued ? alpha * 0.5f : alpha;
    grid_sector(dl, geo, step, g.inner, g.outer, g.a0, g.a1, hsva_to_color(body));
    if (5.0f * rho > 0.25f)
        stroke_outline(dl, geo.cx, geo.cy, g.inner, g.outer, g.a0, g.a1, step, 5.0f * rho,
                       premultiplied_white(0.38f * rho * alpha));
    const Color32 stroke =
        w > 0.05f ? premultiplied_white(w * (0.92f + 0.08f * rho) * alpha) : at_factor(background, alpha);
    stroke_outline(dl, geo.cx, geo.cy, g.inner, g.outer, g.a0, g.a1, step, 1.0f + 1.8f * w, stroke);
}

}  // namespace

void sector_mesh(ImDrawList* draw_list, float cx, float cy, float inner, float outer, float a0, float a1,
                 Color32 color) {
    Scratch& s = scratch();
    arc_angles(a0, a1, 0.0f, outer, s.angles);
    write_sector(draw_list, cx, cy, inner, outer, s.angles, to_imgui(color));
}

void arc_outline(ImDrawList* draw_list, float cx, float cy, float inner, float outer, float a0, float a1,
                 float width, Color32 color) {
    stroke_outline(draw_list, cx, cy, inner, outer, a0, a1, 0.0f, width, color);
}

HoverTarget paint_sunburst(ImDrawList* dl, ChartRect rect, const SunburstInput& in, Color32 background,
                           Color32 text_color) {
    if (!in.tree || !in.settings) return {};
    const Settings& settings = *in.settings;
    const std::uint32_t rings = effective_rings(settings.rings);
    const ChartGeometry geo = chart_geometry(rect, rings);
    const float step = arc_grid_step(geo);
    const std::vector<SectorItem> items =
        sector_items(in.segments, in.pose, geo, rings, std::clamp(in.intro, 0.0f, 1.0f), settings.palette);
    const HoverTarget hover = hit_test(items, geo, rect, in.pointer);
    const bool dark = int{background.r} + background.g + background.b < 384;
    const auto& nodes = in.tree->nodes;

    // Flat pass: sectors first (one mesh), outlines after them.
    std::vector<Raised> raised;
    std::vector<std::size_t> outlined, highlighted;
    std::vector<bool> item_queued(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const SectorItem& it = items[i];
        const RingSegment& seg = in.segments[it.segment];
        const bool is_node = seg.kind == SegmentKind::Node;
        const bool hl = (hover.kind == HoverKind::Segment && hover.item == i) ||
                        (is_node && (seg.node == in.list_hover || seg.node == in.chart_selection));
        const bool sel = is_node && seg.node == in.chart_selection;
        const bool q = segment_queued(in, seg);
        item_queued[i] = q;
        Hsva c = q ? queued_hsva(nodes, seg.kind, seg.node, it.depth)
                   : node_hsva(nodes, settings.palette, seg.kind, seg.node, it.hue_arg, it.depth);
        if (is_node) {
            const auto found = std::find_if(in.raised.begin(), in.raised.end(),
                                            [&](const auto& r) { return r.first == seg.node; });
            const float rho = found == in.raised.end() ? 0.0f : found->second;
            if (rho > 0.0001f) {
                raised.push_back({i, c, rho, q, hl, sel});
                continue;
            }
        }
        if (hl) {
            c = highlight_flat(c);
            highlighted.push_back(i);
        }
        c.a = q ? it.alpha * 0.5f : it.alpha;
        grid_sector(dl, geo, step, it.inner, it.outer, it.start_angle, it.end_angle, hsva_to_color(c));
        if ((it.end_angle - it.start_angle) * (it.inner + it.outer) / 2.0f > 2.5f) outlined.push_back(i);
    }
    for (std::size_t i : outlined) {
        const SectorItem& it = items[i];
        stroke_outline(dl, geo.cx, geo.cy, it.inner, it.outer, it.start_angle, it.end_angle, step, 1.0f,
                       at_factor(background, it.alpha));
    }
    for (std::size_t i : highlighted) {
        const SectorItem& it = items[i];
        stroke_outline(dl, geo.cx, geo.cy, it.inner, it.outer, it.start_angle, it.end_angle, step, 2.0f,
                       premultiplied_white(0.9f * it.alpha));
    }

    // Raised segments: fading ones first, the selection on top, the most raised last.
    std::stable_sort(raised.begin(), raised.end(), [](const Raised& a, const Raised& b) {
        if (a.selected != b.selected) return !a.selected;
        return a.raise < b.raise;
    });
    for (const Raised& r : raised) paint_raised(dl, geo, step, items[r.item], r, dark, background);

    // Centre disc.
    const std::uint32_t focus = in.layout_focus;
    const bool focus_queued = focus < nodes.size() && queued(in.cleanup_queue, nodes, focus);
    Color32 fill, stroke;
    float stroke_width;
    if (focus_queued) {
        fill = {93, 21, 23, 128};
        stroke = rgb(235, 75, 75);
        stroke_width = 2.0f;
    } else {
        fill = at_factor(background, hover.kind == HoverKind::Centre ? 1.6f : 1.25f);
        stroke = at_factor(text_color, 0.25f);
        stroke_width = 1.0f;
    }
    const float disc = geo.hole - 2.0f;
    if (disc > 0.0f) {
        dl->AddCircleFilled(ImVec2(geo.cx, geo.cy), disc, to_imgui(fill));
        dl->AddCircle(ImVec2(geo.cx, geo.cy), disc, to_imgui(stroke), 0, stroke_width);
    }
    return hover;
}

}  // namespace qf
