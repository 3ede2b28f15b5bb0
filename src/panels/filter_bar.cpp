#include "panels/filter_bar.h"

#include <SDL2/SDL_scancode.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>

#include "core/scan_record.h"
#include "rings/view_state.h"
#include "settings/format.h"
#include "settings/text_lookup.h"
#include "ui/button.h"
#include "ui/drop_down.h"
#include "ui/focus_path.h"
#include "ui/screen_text.h"
#include "ui/tick_box.h"
#include "ui/theme.h"
#include "ui/ui_state.h"

namespace qf {
namespace {

constexpr Color32 FIELD_BG = rgb(252, 252, 254), FIELD_TEXT = rgb(22, 24, 32), HINT_TEXT = rgb(122, 126, 138),
                  FIELD_BORDER = rgb(206, 210, 220);
constexpr float BOX_WIDTH = 210;  // points
constexpr const char* AGE_KEYS[] = {"age.any", "age.month", "age.half_year", "age.year", "age.two_years"};

std::string choice_label(const MinSizeChoice& choice) {
    const std::string_view label = choice.label;
    return label.starts_with("filter.") ? tr(current_language(), label) : std::string(label);
}

ImVec4 vec(Color32 c) { return ImGui::ColorConvertU32ToFloat4(to_imgui(c)); }

// A combo as wide as its widest choice.
float combo_width(std::initializer_list<std::string> labels) {
    float widest = 0;
    for (const std::string& l : labels) widest = std::max(widest, ImGui::CalcTextSize(l.c_str()).x);
    return widest + ImGui::GetFrameHeight() + ImGui::GetStyle().FramePadding.x * 2;
}

void category_menu(std::unordered_set<Category>& categories) {
    const Language language = current_language();
    for (const Category category : CATEGORY_MENU_ORDER) {
        bool ticked = categories.contains(category);
        const std::string label = tr(language, CATEGORY_KEYS[static_cast<std::size_t>(category)]);
        ImGui::PushID(static_cast<int>(category));
        if (tick_box("##category", ticked, label).changed) {
            if (ticked) categories.insert(category);
            else categories.erase(category);
        }
        ImGui::PopID();
    }
    ImGui::Separator();
    if (button("##all_types", tr(language, "filter.all_types"))) {
        categories.clear();
        ImGui::CloseCurrentPopup();
    }
}

void age_combo(AgeFilter& age) {
    const Language language = current_language();
    std::vector<std::string> labels;
    for (const char* key : AGE_KEYS) labels.push_back(tr(language, key));
    const auto current = static_cast<std::size_t>(age) < labels.size() ? static_cast<std::size_t>(age) : 0;
    if (begin_drop_down("##age", tr(language, "filter.label"), labels[current],
                        combo_width({labels[0], labels[1], labels[2], labels[3], labels[4]}))) {
        for (std::size_t i = 0; i < labels.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            if (drop_down_entry(labels[i], i == current) && i != current) age = static_cast<AgeFilter>(i);
            ImGui::PopID();
        }
        end_drop_down();
    }
}

void size_combo(std::uint64_t& min_size) {
    std::vector<std::string> labels;
    for (const MinSizeChoice& c : MIN_SIZE_CHOICES) labels.push_back(choice_label(c));
    if (begin_drop_down("##min_size", tr(current_language(), "filter.label"), min_size_label(min_size),
                        combo_width({labels[0], labels[4], tr(current_language(), "filter.custom")}))) {
        for (std::size_t i = 0; i < MIN_SIZE_CHOICES.size(); ++i) {
            const bool selected = MIN_SIZE_CHOICES[i].bytes == min_size;
            ImGui::PushID(static_cast<int>(i));
            if (drop_down_entry(labels[i], selected) && !selected) min_size = MIN_SIZE_CHOICES[i].bytes;
            ImGui::PopID();
        }
        end_drop_down();
    }
}

// A turning arc of the standard interactive height; asks for the frames that turn it.
void spinner(UiState& ui, double now) {
    const float h = ImGui::GetFrameHeight();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(h, h));
    const ImVec2 centre(at.x + h / 2, at.y + h / 2);
    const float start = static_cast<float>(std::fmod(now * 4.0, 2 * IM_PI));
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PathArcTo(centre, h * 0.35f, start, start + IM_PI * 1.4f, 24);
    draw->PathStroke(to_imgui(current_theme().text_weak), 0, 2 * ui.pixels_per_point);
    request_repaint(ui, 1.0 / 30.0);
}

bool escape_pressed(const KeyInput& keys) {
    return std::any_of(keys.presses.begin(), keys.presses.end(),
                       [](const KeyPress& p) { return p.key == SDL_SCANCODE_ESCAPE && !p.consumed; });
}

void search_field(PanelContext& c, const std::optional<std::string>& rescan_name, double now, float right_edge) {
    SearchState& s = c.panels.search;
    const float ppp = c.ui.pixels_per_point;
    const ImGuiStyle& style = ImGui::GetStyle();
    const Language language = current_language();
    const float h = ImGui::GetTextLineHeight() + 10 * ppp;
    const float box_w = BOX_WIDTH * ppp;
    std::string rescan_text;
    if (rescan_name) rescan_text = tr_args(language, "rescan.running", {{"name", screen_text(*rescan_name)}});
    float group_w = box_w;
    if (!s.query.empty()) group_w += style.ItemSpacing.x + h;
    if (rescan_name)
        group_w += ImGui::GetFrameHeight() + style.ItemSpacing.x * 2 + ImGui::CalcTextSize(rescan_text.c_str()).x;
    ImGui::SameLine();
    const float x = std::max(ImGui::GetCursorScreenPos().x, right_edge - group_w);
    ImGui::SetCursorScreenPos(ImVec2(x, ImGui::GetCursorScreenPos().y));
    if (rescan_name) {
        spinner(c.ui, now);
        ImGui::SameLine();
        ImGui::AlignTextToFramePadding();
        ImGui::PushStyleColor(ImGuiCol_Text, vec(current_theme().text_weak));
        ImGui::TextUnformatted(rescan_text.c_str());
        ImGui::PopStyleColor();
        ImGui::SameLine();
    }

    const ImGuiID id = ImGui::GetID("##quenfarl_search_box");
    // Escape empties the box. Dear ImGui would restore the text of an active box and report a
    // change, so the box lets go of the keyboard before it sees the key.
    if (ImGui::GetActiveID() == id && escape_pressed(c.ui.keys)) {
        s.query.clear();
        ImGui::ClearActiveID();
    }
    if (s.focus_request) {
        // Keyboard focus goes only to an item of the focused window.
        ImGui::SetWindowFocus();
        ImGui::SetKeyboardFocusHere();
        s.focus_request = false;
    }
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8 * ppp, 5 * ppp));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, vec(FIELD_BG));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, vec(FIELD_BG));
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, vec(FIELD_BG));
    ImGui::PushStyleColor(ImGuiCol_Text, vec(FIELD_TEXT));
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, vec(HINT_TEXT));
    ImGui::SetNextItemWidth(box_w);
    const std::string hint = tr(language, "filter.search");
    const bool edited = ImGui::InputTextWithHint("##quenfarl_search_box", hint.c_str(), &s.query);
    focus_stop(hint);
    const bool active = ImGui::IsItemActive();
    const bool hovered = ImGui::IsItemHovered();
    const bool left_with_enter = ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter));
    ImGui::PopStyleColor(5);
    ImGui::PopStyleVar(2);
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    const float rounding = style.FrameRounding;
    if (active)
        ImGui::GetWindowDrawList()->AddRect(min, max, to_imgui(ACCENT), rounding, 0, 1.5f * ppp);
    else
        ImGui::GetWindowDrawList()->AddRect(min, max, to_imgui(hovered ? ACCENT : FIELD_BORDER), rounding, 0, 1 * ppp);
    if (edited) s.last_edit = now;
    if (left_with_enter) s.run_now = true;

    if (!s.query.empty()) {
        ImGui::SameLine();
        ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 6 * ppp);
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1 * ppp);
        ImGui::PushStyleColor(ImGuiCol_Button, vec(FIELD_BG));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, vec(FIELD_BG));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, vec(FIELD_BG));
        ImGui::PushStyleColor(ImGuiCol_Border, vec(FIELD_BORDER));
        ImGui::PushStyleColor(ImGuiCol_Text, vec(FIELD_TEXT));
        if (button("##clear_search", "\xC3\x97", ImVec2(h, h))) s.query.clear();
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr(language, "search.clear").c_str());
        ImGui::PopStyleColor(5);
        ImGui::PopStyleVar(2);
    }
}

}  // namespace

std::string filter_button_label(const std::unordered_set<Category>& categories) {
    const Language language = current_language();
    if (categories.empty()) return tr(language, "filter.all_types");
    std::vector<std::string> names;
    for (const Category category : CATEGORY_MENU_ORDER)
        if (categories.contains(category)) names.push_back(tr(language, CATEGORY_KEYS[static_cast<std::size_t>(category)]));
    if (names.size() == 1) return names[0];
    std::string label = names[0] + ", " + names[1];
    if (names.size() > 2) label += " +" + std::to_string(names.size() - 2);
    return label;
}

std::string min_size_label(std::uint64_t min_size) {
    for (const MinSizeChoice& c : MIN_SIZE_CHOICES)
        if (c.bytes == min_size) return choice_label(c);
    return tr(current_language(), "filter.custom");
}

std::optional<std::string> filter_showing_line(const ViewState& view, const std::vector<ScanRecord>& scans) {
    if (!current_tree(view, scans) || view.filtered_sizes.empty()) return std::nullopt;
    const SizeView totals = total_sizes(view);
    const std::uint64_t total = totals.empty() ? 0 : totals[0];
    return tr_args(current_language(), "filter.showing",
                   {{"shown", format_size(view.filtered_sizes[0])}, {"total", format_size(total)}});
}

bool filter_changed(const Filter& before, const Filter& after) {
    if (before.min_size != after.min_size || before.categories.size() != after.categories.size()) return true;
    for (const Category c : after.categories)
        if (!before.categories.contains(c)) return true;
    return before.age != after.age;
}

void filter_bar(PanelContext& c, Filter& filter, const std::optional<std::string>& rescan_name, double now) {
    const Language language = current_language();
    const float right_edge = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    ImGui::AlignTextToFramePadding();
    ImGui::PushStyleColor(ImGuiCol_Text, vec(current_theme().text_strong));
    ImGui::TextUnformatted(tr(language, "filter.label").c_str());
    ImGui::PopStyleColor();
    ImGui::SameLine();
    const std::string label = filter_button_label(filter.categories);
    if (button("##categories", label)) ImGui::OpenPopup("##category_menu");
    if (ImGui::BeginPopup("##category_menu")) {
        category_menu(filter.categories);
        ImGui::EndPopup();
    }
    ImGui::SameLine();
    age_combo(filter.age);
    ImGui::SameLine();
    size_combo(filter.min_size);
    if (is_active(filter)) {
        ImGui::SameLine();
        const bool clear = button("##clear_filter", tr(language, "filter.clear"));
        if (const auto line = filter_showing_line(c.view, c.scans)) {
            ImGui::SameLine();
            ImGui::AlignTextToFramePadding();
            ImGui::PushStyleColor(ImGuiCol_Text, vec(current_theme().text_weak));
            ImGui::TextUnformatted(line->c_str());
            ImGui::PopStyleColor();
        }
        if (clear) filter = Filter{};
    }
    search_field(c, rescan_name, now, right_edge);
}

}  // namespace qf
