/*
 * Turns a colour position into a hue, saturation and value, and those into bytes. A position
 * becomes a hue argument through hue_arg_of, palette_rule maps that to a hue with a saturation
 * factor and a value shift, node_hsva applies them by segment kind, node kind and depth, and
 * hsva_to_color encodes the result. The red colours of queued items bypass the palette. The
 * functions keep no state.
 */
#include "rings/palette.h"

#include <algorithm>
#include <cmath>

#include "core/tree_query.h"
#include "rings/chart_settings.h"
#include "rings/view_pose.h"

namespace qf {

namespace {

// What a palette changes: the hue itself, an amount added to the value, and a factor on the
// saturation.
struct PaletteRule {
    float hue = 0.0f;
    float value_shift = 0.0f;
    float sat_factor = 1.0f;
};

PaletteRule palette_rule(Palette palette, float p) {
    // Undoes the shift of hue_arg_of, so `a` is the colour position again: position 0.25 arrives
    // as p = 0.83 and gives a = 0.25. The palettes with a limited hue range are laid out along it;
    // Ocean then gives 0.47 + 0.22 * 0.25 = 0.525.
    const float a = wrap_unit(p - 0.58f);
    switch (palette) {
    case Palette::Rainbow: return {p, 0.0f, 1.0f};
    case Palette::Pastel: return {p, 0.05f, 0.55f};
    case Palette::Vivid: return {p, 0.0f, 1.35f};
    case Palette::Ocean: return {0.47f + 0.22f * a, 0.0f, 1.0f};
    case Palette::Sunset: return {wrap_unit(0.93f + 0.17f * a), 0.0f, 1.05f};
    case Palette::Space: return {0.62f + 0.24f * a, -0.14f, 1.15f};
    case Palette::SciFi: return {0.42f + 0.16f * a, 0.04f, 1.25f};
    case Palette::Cyberpunk: {
        float h;
        // Three separate hue bands with jumps between them: 0.5 to 0.78, 0.84 to 0.95 and 0.13 to
        // 0.17. Each divisor is the width of its part of `a`, so a band is crossed fully; a = 0.9
        // gives about 0.148.
        if (a < 0.45f) h = 0.5f + 0.28f * a / 0.45f;
        else if (a < 0.82f) h = 0.84f + 0.11f * (a - 0.45f) / 0.37f;
        else h = 0.13f + 0.04f * (a - 0.82f) / 0.18f;
        return {h, 0.06f, 1.45f};
    }
    // The hue is fixed, so position shows only as brightness, shifted from -0.1 up to nearly 0.05.
    case Palette::Mono: return {0.6f, 0.15f * a - 0.1f, 0.15f};
    }
    return {p, 0.0f, 1.0f};
}

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

// The innermost ring, depth 1, gets index 0 and so no fading; smaller depths are held there too.
float ring_index(float depth) { return std::max(depth - 1.0f, 0.0f); }

std::uint8_t encode_srgb(float c) {
    float e;
    // Written as a negated test so that NaN ends up as 0 as well. The factors are the sRGB curve
    // already multiplied by 255: a linear 0.5 encodes to 188.
    if (!(c > 0.0f)) e = 0.0f;
    else if (c <= 0.0031308f) e = 3294.6f * c;
    else if (c <= 1.0f) e = 269.025f * std::pow(c, 1.0f / 2.4f) - 14.025f;
    else e = 255.0f;
    return static_cast<std::uint8_t>(std::clamp(std::lround(e), 0L, 255L));
}

}  // namespace

float hue_arg_of(float color_pos) { return wrap_unit(color_pos + 0.58f); }

Hsva node_hsva(const std::vector<TreeNode>& nodes, Palette palette, SegmentKind kind, std::uint32_t node, float p,
               float depth) {
    const float k = ring_index(depth);
    const PaletteRule r = palette_rule(palette, p);
    const float f = r.sat_factor, sh = r.value_shift;
    // SmallItems and Files are settled before the node is looked up, because the layout gives such
    // segments NO_NODE.
    switch (kind) {
    case SegmentKind::SmallItems: return {0.0f, 0.0f, 0.42f, 1.0f};
    case SegmentKind::Files: return {r.hue, std::min(0.12f * f, 1.0f), clamp01(0.62f + sh), 1.0f};
    case SegmentKind::Node: break;
    }
    switch (node_at(nodes, node).kind) {
    case NodeKind::Locations:
    case NodeKind::Folder:
        // Folders fade with each ring down to a floor. At depth 3, k is 2, so saturation is 0.52
        // and value 0.79 before the palette is applied. The floors come before the palette's
        // factor and shift, so Pastel can still reach 0.3 * 0.55 = 0.165.
        return {r.hue, std::min(std::max(0.62f - 0.05f * k, 0.3f) * f, 1.0f),
                clamp01(std::max(0.93f - 0.07f * k, 0.5f) + sh), 1.0f};
    case NodeKind::File:
        return {r.hue, std::min(0.25f * f, 1.0f), clamp01(std::max(0.78f - 0.04f * k, 0.5f) + sh), 1.0f};
    case NodeKind::Lump: return {r.hue, std::min(0.12f * f, 1.0f), clamp01(0.58f + sh), 1.0f};
    case NodeKind::Space: return {0.62f, 0.08f, 0.66f, 1.0f};
    }
    return {0.0f, 0.0f, 0.42f, 1.0f};
}

Hsva queued_hsva(const std::vector<TreeNode>& nodes, SegmentKind kind, std::uint32_t node, float depth) {
    const float k = ring_index(depth);
    switch (kind) {
    case SegmentKind::Files: return {0.99f, 0.48f, 0.62f, 1.0f};
    case SegmentKind::SmallItems: return {0.99f, 0.42f, 0.52f, 1.0f};
    case SegmentKind::Node: break;
    }
    switch (node_at(nodes, node).kind) {
    case NodeKind::Locations:
    case NodeKind::Folder:
        return {0.99f, std::max(0.76f - 0.05f * k, 0.48f), std::max(0.86f - 0.07f * k, 0.5f), 1.0f};
    case NodeKind::File: return {0.99f, 0.56f, std::max(0.76f - 0.05f * k, 0.46f), 1.0f};
    case NodeKind::Lump: return {0.99f, 0.48f, 0.62f, 1.0f};
    case NodeKind::Space: return {0.99f, 0.45f, 0.58f, 1.0f};
    }
    return {0.99f, 0.48f, 0.62f, 1.0f};
}

Hsva highlight_flat(Hsva c) { return {c.h, c.s * 0.85f, std::min(c.v + 0.12f, 1.0f), c.a}; }

// A weight of 0 leaves the colour as it is, so a segment brightens smoothly as it rises.
Hsva highlight_raised(Hsva c, float w) {
    return {c.h, c.s * (1.0f - 0.15f * w), std::min(c.v + 0.14f * w, 1.0f), c.a};
}

Color32 palette_color(Palette palette, float p) {
    const PaletteRule r = palette_rule(palette, p);
    // The same numbers as a folder in the innermost ring of node_hsva; change them together.
    return hsva_to_color({r.hue, std::min(0.62f * r.sat_factor, 1.0f), clamp01(0.93f + r.value_shift), 1.0f});
}

float mix_palette_position(Palette palette, double t, float base, float rel_start, float rel_end) {
    const float m = (rel_start + rel_end) / 2.0f;
    t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
    if (t <= 0.0) return m;
    const bool cyclic = is_cyclic(palette);
    float target;
    // The zoomed rule spreads a view's children over 0.3 of the palette, starting at the view's
    // own position. A cyclic palette wraps round; another one turns downwards when 0.3 more would
    // pass 1, so base 0.8 with rel_start 0.5 gives 0.65.
    if (cyclic) target = wrap_unit(base + 0.3f * rel_start);
    else if (base + 0.3f <= 1.0f) target = base + 0.3f * rel_start;
    else target = std::max(base - 0.3f * rel_start, 0.0f);
    if (t >= 1.0) return target;
    const auto tf = static_cast<float>(t);
    if (cyclic) {
        // Blends along the shorter way round the circle: from 0.95 to 0.05 the difference -0.9
        // becomes 0.1, so the blend passes through 1 instead of running back over the whole
        // palette.
        float d = target - m;
        if (d > 0.5f) d -= 1.0f;
        else if (d < -0.5f) d += 1.0f;
        return wrap_unit(m + tf * d);
    }
    return clamp01(m + tf * (target - m));
}

Color32 node_color(const std::vector<TreeNode>& nodes, Palette palette, double t, float base, SegmentKind kind,
                   std::uint32_t node, float rel_start, float rel_end) {
    const float m = mix_palette_position(palette, t, base, rel_start, rel_end);
    return hsva_to_color(node_hsva(nodes, palette, kind, node, hue_arg_of(m), 1.0f));
}

Color32 hsva_to_color(Hsva c) {
    // Only the fractional part of the hue counts; a non-finite hue shows as hue 0.
    float h = std::isfinite(c.h) ? c.h : 0.0f;
    // Adding 1 before taking the fraction again brings negative hues into range: -0.25 becomes
    // 0.75.
    h = h - std::trunc(h) + 1.0f;
    h = h - std::trunc(h);
    // Splits the hue circle into six sectors; `i` is the sector and `u` the position within it.
    // Hue 0.25 gives x = 1.5, so sector 1 at its middle, where green is full and red is falling.
    const float x = 6.0f * h;
    const float fl = std::floor(x);
    const int i = static_cast<int>(fl) % 6;
    const float u = x - fl;
    const float s = std::isnan(c.s) ? 0.0f : clamp01(c.s);
    // The value has no upper clamp here; encode_srgb caps each channel at 255.
    const float v = std::isnan(c.v) ? 0.0f : c.v;
    const float P = v * (1.0f - s), Q = v * (1.0f - u * s), T = v * (1.0f - (1.0f - u) * s);
    float r = 0, g = 0, b = 0;
    switch (i) {
    case 0: r = v, g = T, b = P; break;
    case 1: r = Q, g = v, b = P; break;
    case 2: r = P, g = v, b = T; break;
    case 3: r = P, g = Q, b = v; break;
    case 4: r = T, g = P, b = v; break;
    default: r = v, g = P, b = Q; break;
    }
    const float alpha = std::isnan(c.a) ? 0.0f : clamp01(c.a);
    const auto a8 = static_cast<std::uint8_t>(std::lround(alpha * 255.0f));
    return from_straight(encode_srgb(r), encode_srgb(g), encode_srgb(b), a8);
}

}  // namespace qf
