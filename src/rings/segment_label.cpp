/*
 * Fits a segment's name to its arc and draws it as separately rotated glyph quads in an ImGui draw
 * list. Callers ask segment_gets_label first; paint_segment_label then cuts the text, lays the
 * visible glyphs along a straight line and bends that line around the label's radius. The
 * measuring font decides the cut, while the glyph font supplies shapes and advances. The glyph
 * list is kept per thread and refilled for each label.
 */
#include "rings/segment_label.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/glyph_slot.h"
#include "core/unicode_text.h"
#include "ui/screen_text.h"

namespace qf {

namespace {

const ImFont& or_current(const ImFont* font) { return font ? *font : *ImGui::GetFont(); }

// 1.86 keeps 16-bit glyph codes. Label texts come through screen_text, which already put
// emoji on their atlas slots; anything else beyond 16 bits and broken bytes show the fallback.
ImWchar glyph_code(char32_t cp) {
    return static_cast<ImWchar>(cp <= 0xFFFF ? static_cast<char16_t>(cp) : glyph_slot(cp));
}

struct PlacedGlyph {
    const ImFontGlyph* glyph;
    float centre_x;  // along the line, in the font's own units
};

}  // namespace

std::optional<std::string> fit_label(const ImFont& font, float size, std::string_view text, float max_width) {
    return cut_screen_text(font, size, text, max_width, 2);
}

bool segment_gets_label(bool show_labels, float inner, float outer, float label_outer, float a0, float a1,
                        float ppp) {
    // The arc test is strict and the thickness test is not: at ppp 1, inner 40, outer 60 and a
    // span of 0.5 give an arc of 25, which passes, while exactly 24 fails and a thickness of
    // exactly 14 passes.
    return show_labels && (a1 - a0) * (inner + outer) / 2.0f > LABEL_MIN_ARC * ppp &&
           label_outer - inner >= LABEL_MIN_THICKNESS * ppp;
}

Color32 label_color(float alpha) {
    const float a = std::clamp(215.0f * alpha, 0.0f, 255.0f);
    // std::clamp lets NaN through, so it is turned into 0 before the cast. The cast truncates:
    // alpha 0.5 gives 107.5, stored as 107.
    return {0, 0, 0, static_cast<std::uint8_t>(std::isnan(a) ? 0.0f : a)};
}

void paint_segment_label(ImDrawList* dl, float cx, float cy, const ArcLabel& label, const LabelFonts& fonts) {
    const float span = label.end_angle - label.start_angle;
    if (!(label.radius > 0.0f)) return;
    const std::optional<std::string> fitted =
        fit_label(or_current(fonts.measure), fonts.measure_size, label.text, label.radius * span - fonts.arc_margin);
    if (!fitted) return;
    const Color32 color = label_color(label.alpha);
    if (color.a == 0) return;

    const ImFont& font = or_current(fonts.glyphs);
    // Glyph metrics are in the font's baked size; a font baked at 22 and drawn at 11 gives 0.5.
    const float sigma = font.FontSize > 0.0f ? fonts.glyph_size / font.FontSize : 1.0f;
    static thread_local std::vector<PlacedGlyph> placed;
    placed.clear();
    float pen = 0.0f;
    for (std::size_t pos = 0; pos < fitted->size();) {
        const char32_t cp = next_code_point(*fitted, pos);
        const ImFontGlyph* g = font.FindGlyph(glyph_code(cp));
        if (!g) continue;
        // White space and invisible glyphs get no quad but still move the pen, so gaps keep their
        // width.
        if (!is_white_space(cp) && g->Visible) placed.push_back({g, pen + g->AdvanceX / 2.0f});
        pen += g->AdvanceX;
    }
    if (placed.empty()) return;

    const float mid = (label.start_angle + label.end_angle) / 2.0f;
    const bool upper = std::sin(mid) < 0.0f;
    const float dir = upper ? 1.0f : -1.0f;
    // Turns the glyph along the tangent: at 12 o'clock -pi/2 + pi/2 and at 6 o'clock pi/2 - pi/2
    // both give no rotation.
    const float offset = upper ? std::numbers::pi_v<float> / 2.0f : -std::numbers::pi_v<float> / 2.0f;
    const float width = sigma * pen;
    // Half the text's width becomes an angle: width 40 at radius 100 starts 0.2 radians before the
    // middle, or after it in the lower half.
    const float start = mid - dir * (width / 2.0f) / label.radius;
    const float half_line = font.FontSize / 2.0f;
    const ImU32 col = to_imgui(color);

    dl->PushTextureID(font.ContainerAtlas->TexID);
    // Six indices and four vertices per glyph, which the loop below must fill exactly.
    dl->PrimReserve(static_cast<int>(placed.size()) * 6, static_cast<int>(placed.size()) * 4);
    for (const PlacedGlyph& p : placed) {
        const ImFontGlyph& g = *p.glyph;
        const float phi = start + dir * sigma * p.centre_x / label.radius;
        const float px = cx + label.radius * std::cos(phi), py = cy + label.radius * std::sin(phi);
        const float c = std::cos(phi + offset), s = std::sin(phi + offset);
        // Corners relative to the glyph's centre (its advance's middle, the line's middle).
        const float half_adv = g.AdvanceX / 2.0f;
        const float x0 = sigma * (g.X0 - half_adv), x1 = sigma * (g.X1 - half_adv);
        const float y0 = sigma * (g.Y0 - half_line), y1 = sigma * (g.Y1 - half_line);
        auto at = [&](float x, float y) { return ImVec2(px + x * c - y * s, py + x * s + y * c); };
        // An emoji keeps its own colours; only the label's fading reaches it.
        const ImU32 tint = g.Colored ? (col | ~IM_COL32_A_MASK) : col;
        dl->PrimQuadUV(at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1), ImVec2(g.U0, g.V0), ImVec2(g.U1, g.V0),
                       ImVec2(g.U1, g.V1), ImVec2(g.U0, g.V1), tint);
    }
    dl->PopTextureID();
}

}  // namespace qf
