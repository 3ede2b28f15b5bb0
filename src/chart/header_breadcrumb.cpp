#include "chart/header_breadcrumb.h"

#include <imgui.h>

#include <string>

#include "chart/chart_context.h"
#include "core/scan_record.h"
#include "rings/view_state.h"
#include "settings/settings.h"
#include "ui/ui_state.h"
#include "core/tree_query.h"
#include "settings/node_label.h"
#include "ui/pressable.h"
#include "ui/screen_text.h"

namespace qf {
namespace {

void weak_label(const ChartContext& c, const char* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(c.ui.theme.text_weak));
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
    ImGui::SameLine();
}

}  // namespace

std::vector<CrumbSlot> breadcrumb_slots(std::size_t length) {
    std::vector<CrumbSlot> slots;
    if (length == 0) return slots;
    slots.push_back({0, false, false});
    const std::size_t first_tail = length > BREADCRUMB_TAIL + 1 ? length - BREADCRUMB_TAIL : 1;
    for (std::size_t i = first_tail; i < length; ++i)
        slots.push_back({i, i == first_tail && first_tail > 1, true});
    return slots;
}

std::optional<std::uint32_t> header_breadcrumb(const ChartContext& c, float right_x) {
    const ScanTree* tree = current_tree(c.view, c.scans);
    if (!tree || c.view.focus >= tree->nodes.size()) return std::nullopt;
    const std::vector<std::uint32_t> path = ancestors(tree->nodes, c.view.focus);
    std::optional<std::uint32_t> clicked;
    ImFont* font = ImGui::GetFont();
    const float font_size = ImGui::GetFontSize();
    const auto room = [&] { return right_x - ImGui::GetCursorScreenPos().x; };
    for (const CrumbSlot& slot : breadcrumb_slots(path.size())) {
        if (slot.ellipsis_before) weak_label(c, "\u203A \u2026");
        if (slot.separator_before) weak_label(c, "\u203A");
        const std::uint32_t node = path[slot.index];
        // A name is drawn as plain text over a selectable without a label of its own.
        const std::string text = fit_text(*font, font_size, screen_text(node_label(tree->nodes, node)), room());
        if (text.empty()) break;
        const ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
        ImGui::PushID(static_cast<int>(slot.index));
        const bool current = node == c.view.focus;
        const WidgetResponse r = pressable(ImGui::GetID("##crumb"), size.x, size.y,
                                           {WidgetRole::Button, true, current, std::nullopt, text});
        if (r.clicked) clicked = node;
        ImGui::PopID();
        const ImVec2 at = ImGui::GetItemRectMin();
        if (r.visible && (current || r.hovered))
            ImGui::GetWindowDrawList()->AddRectFilled(
                at, ImGui::GetItemRectMax(), ImGui::GetColorU32(r.hovered ? ImGuiCol_HeaderHovered : ImGuiCol_Header));
        ImGui::GetWindowDrawList()->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), text.data(), text.data() + text.size());
        ImGui::SameLine();
    }
    return clicked;
}

}  // namespace qf
