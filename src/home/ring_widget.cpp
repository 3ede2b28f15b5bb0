/*
 * Draws a ring and reports what the pointer does on it. ring_widget registers the pressable
 * square, paints the track, then paints either one progress arc or a row of segments through
 * arc_points and stroke. Positions along the ring are in turns from 12 o'clock, and ring_hit turns
 * a pointer offset back into that unit, so drawing and hit testing must keep the same origin and
 * direction. Sizes come in as points and are multiplied by ppp before drawing.
 */
#include "home/ring_widget.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "settings/format.h"
#include "settings/text_lookup.h"
#include "ui/pressable.h"
#include "ui/screen_text.h"
#include "ui/theme.h"

namespace qf {
namespace {

constexpr float TWO_PI = 6.28318530717958647f;
constexpr Color32 HIGH_USE = rgb(225, 145, 45);

void stroke(ImDrawList* draw, const std::vector<std::pair<float, float>>& points, ImU32 color, float width) {
    std::vector<ImVec2> pts;
    pts.reserve(points.size());
    for (const auto& [x, y] : points) pts.emplace_back(x, y);
    draw->AddPolyline(pts.data(), static_cast<int>(pts.size()), color, ImDrawFlags_None, width);
}

}  // namespace

std::vector<std::pair<float, float>> arc_points(float x, float y, float radius, float start, float end) {
    // The quarter turn taken off moves the zero angle from 3 to 12 o'clock: start 0.25 gives angle
    // 0, the right-hand side. Screen y grows downward, so growing angles run clockwise.
    const float a0 = start * TWO_PI - TWO_PI / 4;
    const float sweep = end * TWO_PI - TWO_PI / 4 - a0;
    const float n = std::ceil(sweep / 0.06f);
    // A quarter turn is about 1.571 radians, 26.2 steps of 0.06, so 27 steps and 28 points. An
    // empty or backward sweep falls to 2, which also keeps the division below away from zero.
    const int steps = n >= 3 ? static_cast<int>(n) : 2;
    std::vector<std::pair<float, float>> out;
    out.reserve(static_cast<std::size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        const float a = a0 + sweep * static_cast<float>(i) / static_cast<float>(steps);
        out.emplace_back(x + radius * std::cos(a), y + radius * std::sin(a));
    }
    return out;
}

std::optional<std::size_t> ring_hit(const PreviewRing& ring, float radius, float stroke_w, float dx, float dy,
                                    float ppp) {
    const float distance = std::hypot(dx, dy);
    if (distance < radius - stroke_w / 2 - 2 * ppp || distance > radius + stroke_w / 2 + 2 * ppp) return std::nullopt;
    // The inverse of the shift in arc_points: straight up gives 0 and straight left gives 0.75.
    float a = std::fmod(std::atan2(dy, dx) + TWO_PI / 4, TWO_PI);
    // fmod keeps the sign, so the upper left quarter comes out negative: up and left at 45 degrees
    // is -1/8 turn and becomes 0.875.
    if (a < 0) a += TWO_PI;
    const float f = a / TWO_PI;
    for (std::size_t i = 0; i < ring.segments.size(); ++i) {
        if (ring.segments[i].start <= f && f < ring.segments[i].end) return i;
    }
    return std::nullopt;
}

RingResponse ring_widget(const char* id, float size_pt, float stroke_pt, const RingContent& content,
                         const std::optional<std::string>& centre_text, const ThemeColors& theme, float ppp) {
    RingResponse response;
    const float size = size_pt * ppp;
    const float stroke_w = stroke_pt * ppp;
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // Segments mode without a ring is treated like an empty track, so content.ring may be
    // dereferenced wherever this is true.
    const bool segments = content.mode == RingMode::Segments && content.ring;
    // The card's own buttons (View scan) do by keys what a click on the ring does.
    PressOptions options;
    options.focusable = false;
    const WidgetResponse pressed = pressable(ImGui::GetID(id), size, size,
                                             {WidgetRole::Button, true, std::nullopt, std::nullopt,
                                              centre_text.value_or(tr_current("home.ring_hint"))},
                                             options);
    const bool clicked = pressed.clicked;
    const bool hovered = pressed.hovered;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float margin = 4 * ppp;
    // A hovered segment is 3 points wider and so reaches 1.5 points past the square; the margin
    // keeps it from being cut off.
    draw->PushClipRect(ImVec2(p.x - margin, p.y - margin), ImVec2(p.x + size + margin, p.y + size + margin), true);
    const ImVec2 c(p.x + size / 2, p.y + size / 2);
    const float r = (size - stroke_w) / 2;
    const Color32 track = theme.dark ? Color32{18, 18, 18, 18} : Color32{0, 0, 0, 18};
    draw->AddCircle(c, r, to_imgui(track), 0, stroke_w);

    std::optional<std::size_t> hover;
    if (segments && hovered) {
        const ImVec2 mouse = ImGui::GetIO().MousePos;
        hover = ring_hit(*content.ring, r, stroke_w, mouse.x - c.x, mouse.y - c.y, ppp);
    }
    if (content.mode == RingMode::Progress) {
        const float f = std::clamp(content.progress, 0.0f, 1.0f);
        const Color32 color = f >= 0.9f ? HIGH_USE : at_factor(theme.text, 0.42f);
        if (f > 0.002f && color.a != 0) stroke(draw, arc_points(c.x, c.y, r, 0, f), to_imgui(color), stroke_w);
    } else if (segments) {
        // The 1.2 point gap expressed in turns, by dividing it by the circumference.
        const float gap = 1.2f * ppp / (TWO_PI * r);
        for (std::size_t i = 0; i < content.ring->segments.size(); ++i) {
            const PreviewSegment& s = content.ring->segments[i];
            // Only segments longer than three gaps give one up, so a thin one doesn't vanish.
            // ring_hit still uses the full end, so the gap belongs to the segment before it.
            const float end = 3 * gap < s.end - s.start ? s.end - gap : s.end;
            if (s.start >= end || (s.color >> IM_COL32_A_SHIFT) == 0) continue;
            stroke(draw, arc_points(c.x, c.y, r, s.start, end), s.color, hover == i ? stroke_w + 3 * ppp : stroke_w);
        }
    }
    if (centre_text) {
        ImFont* font = ImGui::GetFont();
        // Clamped in points before scaling: a 40 point ring would give 8 and gets 9, one of 100
        // would give 20 and gets 13.
        const float px = std::clamp(size_pt * 0.2f, 9.0f, 13.0f) * ppp;
        const ImVec2 ts = font->CalcTextSizeA(px, 1e9f, 0, centre_text->c_str());
        draw->AddText(font, px, ImVec2(c.x - ts.x / 2, c.y - ts.y / 2), to_imgui(theme.text), centre_text->c_str());
    }
    draw->PopClipRect();

    if (segments) {
        response.clicked = clicked;
        if (hover) {
            const PreviewSegment& s = content.ring->segments[*hover];
            // Stays empty for a segment that isn't a folder, while response.clicked is still set.
            if (clicked) response.folder_node = s.folder_node;
            const std::string tip = screen_text(s.label) + " \u00B7 " + format_size(s.size) + " \u00B7 " +
                                    format_percent(s.size, content.ring->total);
            ImGui::BeginTooltip();
            ImGui::TextUnformatted(tip.c_str());
            ImGui::EndTooltip();
            if (s.folder_node) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        } else if (hovered) {
            const std::string tip = tr_current("home.ring_hint");
            ImGui::BeginTooltip();
            ImGui::TextUnformatted(tip.c_str());
            ImGui::EndTooltip();
        }
    }
    return response;
}

}  // namespace qf
