/*
 * Strokes a three-quarter arc whose start angle comes straight from the clock, so nothing is kept
 * between frames.
 */
#include "ui/spinner.h"

#include <imgui.h>

#include <cmath>
#include <numbers>

namespace qf {

void draw_spinner(ImDrawList* draw, ImVec2 centre, float size, Color32 color, double time) {
    constexpr float pi = std::numbers::pi_v<float>;
    // Reducing `time` in double, before the cast, keeps the motion smooth however large it grows:
    // 12.25 leaves 0.25, a start at pi / 2.
    const float start = static_cast<float>(std::fmod(time, 1.0)) * 2 * pi;
    draw->PathArcTo(centre, size * 0.4f, start, start + pi * 1.5f, 24);
    draw->PathStroke(to_imgui(color), 0, std::max(1.0f, size * 0.12f));
}

void spinner(float size, Color32 color, double time) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(size, size));
    draw_spinner(ImGui::GetWindowDrawList(), ImVec2(at.x + size / 2, at.y + size / 2), size, color, time);
}

}  // namespace qf
