// Every colour of the chart: a colour position on a palette, a segment kind, a node kind and
// a ring depth give a hue, saturation, value and alpha, converted once to an 8-bit colour.
#pragma once

#include <cstdint>
#include <vector>

#include "core/tree.h"
#include "rings/ring_layout.h"
#include "settings/settings_enums.h"
#include "ui/color32.h"

namespace qf {

struct Hsva {
    float h = 0.0f, s = 0.0f, v = 0.0f, a = 1.0f;
};

// The hue argument of a colour position c: frac(c + 0.58).
float hue_arg_of(float color_pos);

// The palette rule: hue argument `p`, ring depth `depth` counted from the view (1 is the
// innermost ring). The node's kind is read only for Node segments.
Hsva node_hsva(const std::vector<TreeNode>& nodes, Palette palette, SegmentKind kind, std::uint32_t node, float p,
               float depth);

// The red family of segments in or under a cleanup-queued item.
Hsva queued_hsva(const std::vector<TreeNode>& nodes, SegmentKind kind, std::uint32_t node, float depth);

// A hovered or selected flat segment.
Hsva highlight_flat(Hsva c);

// A raised segment with highlight weight `w`.
Hsva highlight_raised(Hsva c, float w);

// The flat colour of a top-level folder of `palette` at hue argument `p`.
Color32 palette_color(Palette palette, float p);

// The colour position of a segment spanning [rel_start, rel_end] of a view whose colour
// position is `base`; `t` blends from the segment's middle (0) to the zoomed rule (1).
float mix_palette_position(Palette palette, double t, float base, float rel_start, float rel_end);

// A node's colour outside the chart (lists, preview rings): the chart's colour at depth 1.
Color32 node_color(const std::vector<TreeNode>& nodes, Palette palette, double t, float base, SegmentKind kind,
                   std::uint32_t node, float rel_start, float rel_end);

// HSV taken as linear light, encoded to sRGB bytes and premultiplied by alpha.
Color32 hsva_to_color(Hsva c);

}  // namespace qf
