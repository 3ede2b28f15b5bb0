// Paints the chart of one frame into a Dear ImGui draw list and tells what the pointer is
// over. Geometry comes from sunburst_geometry.h, colours from palette.h.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "core/size_view.h"
#include "rings/ring_layout.h"
#include "rings/segment_label.h"
#include "rings/sunburst_geometry.h"
#include "rings/view_pose.h"
#include "ui/color32.h"

struct ImDrawList;
struct ImFont;

namespace qf {

struct QueueCoverage;
struct ScanTree;
struct Settings;

// Everything the painter reads for one frame.
struct SunburstInput {
    std::optional<std::uint64_t> disk_total;
    std::optional<std::uint32_t> list_hover;
    std::optional<std::uint32_t> chart_selection;
    const ScanTree* tree = nullptr;
    SizeView sizes;          // filtered sizes
    const QueueCoverage* queue_coverage = nullptr;  // the shown scan's queue; null: none queued
    std::span<const RingSegment> segments;         // the cached layout
    std::uint32_t layout_focus = 0;                // shown in the centre
    const Settings* settings = nullptr;
    std::span<const std::pair<std::uint32_t, float>> raised;  // raise amount per node
    ViewPose pose;
    std::optional<Point2> pointer;  // absent while the view animates or a drag runs
    float intro = 1.0f;             // grow-in progress; scales every angle
    float ppp = 1.0f;               // pixels per point
    // The labels' fonts, and the proportional font of the centre disc's texts (null: ImGui's
    // current font). The window's font setup supplies its "arc_label" family here.
    LabelFonts label_fonts;
    const ImFont* text_font = nullptr;
};

// Draws the flat segments with their largest-items bands (one mesh), their outlines, the
// highlight outlines, the flat labels, the raised segments with shadow, glow and label, and
// the centre disc with its texts. Returns what the pointer is over.
HoverTarget paint_sunburst(ImDrawList* draw_list, ChartRect rect, const SunburstInput& input, Color32 background,
                           Color32 text_color);

// Appends an annular sector, its arcs divided by their own length (about 3 points a chord).
void sector_mesh(ImDrawList* draw_list, float cx, float cy, float inner, float outer, float a0, float a1,
                 Color32 color);

// The most vertices one reservation of the painter asks for: a 16-bit index must reach them.
inline constexpr std::size_t MAX_RESERVE_VERTICES = 65'535;

}  // namespace qf
