// Names written along the rings, glyph by glyph, upright in both halves of the chart, and the
// shortening of a text to a width with "…".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/color32.h"

struct ImDrawList;
struct ImFont;

namespace qf {

// One label to draw: the full text as it is read (a name as stored, not yet laid out for the
// screen), the radius the glyph centres sit on, the segment's angles and the label's opacity.
struct ArcLabel {
    std::string text;
    float radius = 0;
    float start_angle = 0, end_angle = 0;
    float alpha = 1;
};

// The fonts of the labels: `measure` at `measure_size` fits the text; the glyphs come from
// `glyphs`, drawn at `glyph_size` (a font baked at twice that size and halved stays sharp
// at every angle on ordinary displays). A null font means ImGui's current font.
struct LabelFonts {
    const ImFont* measure = nullptr;
    float measure_size = 11.0f;
    const ImFont* glyphs = nullptr;
    float glyph_size = 11.0f;
    float arc_margin = 12.0f;  // pixels of the arc left free around the text (12 points)
};

// The labels' thresholds: the arc at mid-ring must be longer than this, the label area at
// least this thick.
inline constexpr float LABEL_MIN_ARC = 24.0f;
inline constexpr float LABEL_MIN_THICKNESS = 14.0f;

// `text` laid out for the screen when it fits in `max_width` at `size` in `font`; otherwise its
// longest start in reading order of at least two characters, without trailing white space,
// followed by "…", laid out only then (a right-to-left name keeps its beginning); nothing when
// not even that fits.
std::optional<std::string> fit_label(const ImFont& font, float size, std::string_view text, float max_width);

// Whether a segment from `inner` to `outer` between angles a0 and a1, whose label area ends at
// `label_outer` (the band's inner edge when it has a band), gets a label: labels are on, the
// arc at mid-ring is longer than 24 points and the area is at least 14 points thick. The
// label then sits on the middle of the area.
// Pixel sizes with `ppp` pixels per point.
bool segment_gets_label(bool show_labels, float inner, float outer, float label_outer, float a0, float a1,
                        float ppp = 1.0f);

// The colour of a label of opacity `alpha`: black with alpha byte 215 x alpha.
Color32 label_color(float alpha);

// Draws one label centred on its segment's middle angle: clockwise in the upper half,
// counter-clockwise in the lower half (from 3 o'clock on), so it always reads left to right.
// Fitted to radius x span - 12 in the measuring font; nothing drawn when it does not fit.
void paint_segment_label(ImDrawList* draw_list, float cx, float cy, const ArcLabel& label, const LabelFonts& fonts);

}  // namespace qf
