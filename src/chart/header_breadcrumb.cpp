#include "chart/header_breadcrumb.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>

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

constexpr float SEPARATOR_GAP = 4;  // points on each side of a separator

// A weak sign between two names ("›" or "…"), at the names' size, its ink centred on the
// names' middle line and kept apart from them on both sides.
void weak_sign(const ChartContext& c, ImFont* font, float font_size, ImWchar sign) {
    const float gap = SEPARATOR_GAP * c.ui.pixels_per_point;
    const float line = ImGui::GetTextLineHeight();
    // Where a name of this line stands: text on a line of frames is lowered to their padding.
    const ImVec2 at(ImGui::GetCursorScreenPos().x,
                    ImGui::GetCursorScreenPos().y + ImGui::GetCurrentWindow()->DC.CurrLineTextBaseOffset);
    const ImFontGlyph* glyph = font->FindGlyph(sign);
    const float scale = font_size / font->FontSize;
    const float advance = glyph ? glyph->AdvanceX * scale : font_size / 2;
    ImGui::Dummy(ImVec2(gap * 2 + advance, line));
    if (glyph) {
        const float ink_middle = (glyph->Y0 + glyph->Y1) * 0.5f * scale;
        const float y = std::round(at.y + line * 0.5f - ink_middle);
        char text[5] = {};
        ImTextCharToUtf8(text, sign);
        ImGui::GetWindowDrawList()->AddText(font, font_size, ImVec2(std::round(at.x + gap), y), to_imgui(c.ui.theme.text_weak),
                                            text);
    }
    ImGui::SameLine(0, 0);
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
        if (slot.ellipsis_before) {
            weak_sign(c, font, font_size, 0x203A);
            weak_sign(c, font, font_size, 0x2026);
        }
        if (slot.separator_before) weak_sign(c, font, font_size, 0x203A);
        const std::uint32_t node = path[slot.index];
        // A name is drawn as plain text over a selectable without a label of its own.
        const std::string text = fit_screen_text(*font, font_size, node_label(tree->nodes, node), room());
        if (text.empty()) break;
        const ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
        ImGui::PushID(static_cast<int>(slot.index));
        const bool current = node == c.view.focus;
        // As tall as the row, so the name sits on the row's middle line with the separators.
        const WidgetResponse r = pressable(ImGui::GetID("##crumb"), size.x, std::max(size.y, ImGui::GetFrameHeight()),
                                           {WidgetRole::Button, true, current, std::nullopt, text});
        if (r.clicked) clicked = node;
        ImGui::PopID();
        // The name in the middle of its highlight, which reaches past it by the item spacing.
        const ImVec2 min(r.min_x, r.min_y), max(r.max_x, r.max_y);
        if (r.visible && (current || r.hovered))
            ImGui::GetWindowDrawList()->AddRectFilled(
                min, max, ImGui::GetColorU32(r.hovered ? ImGuiCol_HeaderHovered : ImGuiCol_Header));
        const ImVec2 at(std::round((min.x + max.x - size.x) * 0.5f), std::round((min.y + max.y - size.y) * 0.5f));
        ImGui::GetWindowDrawList()->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), text.data(), text.data() + text.size());
        ImGui::SameLine(0, 0);
    }
    return clicked;
}

}  // namespace qf
