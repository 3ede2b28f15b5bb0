/*
 * Paints a frame behind widgets whose height is not known beforehand by splitting the window's
 * draw list into two channels: contents go to channel 1, and the frame goes to channel 0 once the
 * contents' group is measured. The split and the group stay open in between, so each begin needs
 * its end in the same window, inner frames first.
 */
#include "home/framed_area.h"

#include <algorithm>

namespace qf {

void begin_framed(FramedArea& area, float width, const FrameLook& look) {
    area.look = look;
    area.width = width;
    area.start = ImGui::GetCursorScreenPos();
    area.splitter.Split(ImGui::GetWindowDrawList(), 2);
    area.splitter.SetCurrentChannel(ImGui::GetWindowDrawList(), 1);
    ImGui::SetCursorScreenPos(ImVec2(area.start.x + look.margin_x, area.start.y + look.margin_y));
    ImGui::BeginGroup();
    // Keeps the group at least as wide as the frame's inside.
    ImGui::Dummy(ImVec2(std::max(0.0f, width - 2 * look.margin_x), 0));
}

void end_framed(FramedArea& area) {
    ImGui::EndGroup();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 end(area.start.x + area.width, ImGui::GetItemRectMax().y + area.look.margin_y);
    area.splitter.SetCurrentChannel(draw, 0);
    draw->AddRectFilled(area.start, end, to_imgui(area.look.fill), area.look.radius);
    if (area.look.stroke.a != 0 && area.look.stroke_width > 0)
        draw->AddRect(area.start, end, to_imgui(area.look.stroke), area.look.radius, 0, area.look.stroke_width);
    area.splitter.Merge(draw);
    ImGui::SetCursorScreenPos(ImVec2(area.start.x, end.y));
    // Submits an item of the outer width, so that the surrounding layout counts the whole frame.
    ImGui::Dummy(ImVec2(area.width, 0));
}

}  // namespace qf
