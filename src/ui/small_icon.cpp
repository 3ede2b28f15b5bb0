/*
 * Paints each icon from ImGui rectangles and circles around the centre (x, y), with offsets in
 * points that `p` scales to pixels.
 */
#include "ui/small_icon.h"

#include <imgui.h>

namespace qf {
namespace {

// An outline of width `w` drawn inside the rectangle (ImGui strokes centred on the path).
void inner_outline(ImDrawList* draw, ImVec2 min, ImVec2 max, float radius, ImU32 col, float w) {
    // Moving the path in by half the stroke puts its outer edge on the rectangle: w = 1.3 insets
    // by 0.65, and a radius of 2 becomes 1.35.
    const float h = w / 2;
    draw->AddRect(ImVec2(min.x + h, min.y + h), ImVec2(max.x - h, max.y - h), col, radius - h, 0, w);
}

}  // namespace

void paint_small_icon(ImDrawList* draw, float x, float y, SmallIcon kind, Color32 color, float ppp) {
    const ImU32 col = to_imgui(color);
    const auto p = [&](float dx, float dy) { return ImVec2(x + dx * ppp, y + dy * ppp); };
    switch (kind) {
    case SmallIcon::Folder:
        draw->AddRectFilled(p(-6.5f, -6), p(-1, -3), col, 1 * ppp);
        // Starts half a point above the tab's lower edge, so no gap shows between them.
        draw->AddRectFilled(p(-6.5f, -3.5f), p(6.5f, 5.5f), col, 2 * ppp);
        break;
    case SmallIcon::Page: inner_outline(draw, p(-4.5f, -6), p(4.5f, 6), 2 * ppp, col, 1.3f * ppp); break;
    case SmallIcon::TwoPages:
        inner_outline(draw, p(1.5f - 4.5f, 1.5f - 5.5f), p(1.5f + 4.5f, 1.5f + 5.5f), 2 * ppp, col, 1.2f * ppp);
        inner_outline(draw, p(-2.25f - 4.5f, -2.25f - 5.5f), p(-2.25f + 4.5f, -2.25f + 5.5f), 2 * ppp, col,
                      1.2f * ppp);
        break;
    case SmallIcon::RingWithDot:
        // The path radius is 5.5 - 0.65 = 4.85 points, so the stroke ends at 5.5.
        draw->AddCircle(p(0, 0), 5.5f * ppp - 0.65f * ppp, col, 0, 1.3f * ppp);
        draw->AddCircleFilled(p(0, 0), 2 * ppp, col);
        break;
    }
}

}  // namespace qf
