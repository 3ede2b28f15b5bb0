/*
 * Lays out the banner's sign, title, button and wrapped text as one ImGui group, then measures the
 * group to paint the frame behind it. The draw list is split in two channels for this, and both
 * must be merged before returning. The cursor is left below the frame for whatever the page draws
 * next.
 */
#include "chart/disconnected_banner.h"

#include <imgui.h>

#include <string>

#include "settings/text_lookup.h"
#include "ui/button.h"
#include "ui/screen_text.h"
#include "ui/ui_state.h"

namespace qf {

bool disconnected_banner(const UiState& ui, std::string_view disk_name) {
    const float ppp = ui.pixels_per_point;
    const float margin = 10.0f * ppp;
    const Color32 fill = at_factor(WARNING_AMBER, ui.theme.dark ? 0.16f : 0.1f);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // The frame is painted behind its contents once their height is known.
    draw->ChannelsSplit(2);
    draw->ChannelsSetCurrent(1);
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImGui::SetCursorScreenPos(ImVec2(start.x + margin, start.y + margin));
    ImGui::BeginGroup();
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(WARNING_AMBER));
    ImGui::TextUnformatted("\u26A0");
    ImGui::PopStyleColor();
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(ui.theme.text_strong));
    draw_plain_text(tr_args_current("disconnected.title", {"name", disk_name}));
    ImGui::PopStyleColor();
    const std::string button = tr_current("disconnected.rescan");
    const float button_w = ImGui::CalcTextSize(button.c_str()).x + ImGui::GetStyle().FramePadding.x * 2;
    ImGui::SameLine(start.x + width - margin - button_w - ImGui::GetWindowPos().x);
    ImGui::PushID("rescan");
    const bool rescan = qf::button("##rescan", button);
    if (ImGui::IsItemHovered()) {
        const std::string hint = tr_current("disconnected.rescan_hint");
        // Passed through "%s" so that a percent sign in a translation is not read as a format.
        ImGui::SetTooltip("%s", hint.c_str());
    }
    ImGui::PopID();
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(ui.theme.text_weak));
    // The wrap position counts from the window's left edge, not the screen's. With start.x 300,
    // width 600, margin 10 and an unscrolled window at 280 it is 610, which is 890 on the screen:
    // one margin inside the frame.
    ImGui::PushTextWrapPos(start.x + width - margin - ImGui::GetWindowPos().x);
    draw_plain_text(tr_current("disconnected.body"));
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::EndGroup();
    // After EndGroup the whole group is the last item, so its bottom edge includes however many
    // lines the body wrapped to.
    const ImVec2 end(start.x + width, ImGui::GetItemRectMax().y + margin);
    draw->ChannelsSetCurrent(0);
    draw->AddRectFilled(start, end, to_imgui(fill), 10.0f * ppp);
    draw->AddRect(start, end, to_imgui(at_factor(WARNING_AMBER, 0.45f)), 10.0f * ppp, 0, 1.0f);
    draw->ChannelsMerge();
    ImGui::SetCursorScreenPos(ImVec2(start.x, end.y));
    // An item is submitted after the cursor move so that the window counts the frame and the gap
    // below it as content.
    ImGui::Dummy(ImVec2(width, 6.0f * ppp));
    return rescan;
}

}  // namespace qf
