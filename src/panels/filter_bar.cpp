/*
 * Lays out the filter row above the rings: caption, category button, age and size drop-downs, an
 * optional clear button with its result line, and the search group at the right. `RowFlow` is
 * handed from item to item and decides for each one whether it joins the line or wraps, so it has
 * to be asked with the item's width just before that item is drawn. The controls edit the caller's
 * `Filter` in place, while the search text lives in `SearchState` and outlasts the frame. The code
 * runs once per frame and keeps no state of its own.
 */
#include "panels/filter_bar.h"

#include <SDL2/SDL_scancode.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>

#include "core/scan_record.h"
#include "core/unicode_text.h"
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
constexpr float BOX_WIDTH = 210;      // points, when the row has room
constexpr float BOX_MIN_WIDTH = 110;  // points: narrower, the search group goes to a line of its own
// Indexed by the value of `AgeFilter`, so the order must follow that enum; `age_combo` also casts
// the index back.
constexpr const char* AGE_KEYS[] = {"age.any", "age.month", "age.half_year", "age.year", "age.two_years"};

// A label beginning with "filter." is a text key and gets translated; any other label is shown as
// it stands.
std::string choice_label(const MinSizeChoice& choice) {
    const std::string_view label = choice.label;
    return label.starts_with("filter.") ? tr(current_language(), label) : std::string(label);
}

ImVec4 vec(Color32 c) { return ImGui::ColorConvertU32ToFloat4(to_imgui(c)); }

// The row's items flow left to right and wrap where the row is too narrow for the next one, so
// the row always fits the central area (a wider row would let the area scroll sideways).
struct RowFlow {
    float left = 0, right = 0;
    bool first = true;
    // Puts the next item, `width` pixels wide, after the last one when it fits there.
    void next(float width) {
        // The check uses the rectangle of the last item drawn. When the next one does not fit,
        // nothing is called and Dear ImGui's own line break puts it below. With the last item
        // ending at 400, a gap of 8 and a right edge at 600, a width of 192 still fits and 193
        // wraps.
        if (!first && ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + width <= right) ImGui::SameLine();
        first = false;
    }
};

// A combo as wide as its widest choice.
float combo_width(std::initializer_list<std::string> labels) {
    float widest = 0;
    for (const std::string& l : labels) widest = std::max(widest, ImGui::CalcTextSize(l.c_str()).x);
    // Adds a square of the frame height and the padding on both sides to the text: a widest text
    // of 80 with frame height 23 and padding 4 gives 111.
    return widest + ImGui::GetFrameHeight() + ImGui::GetStyle().FramePadding.x * 2;
}

// An empty set stands for all types, which is why the button below clears the set instead of
// ticking every box.
void category_menu(std::unordered_set<Category>& categories, const ThemeColors& theme) {
    const Language language = current_language();
    for (const Category category : CATEGORY_MENU_ORDER) {
        bool ticked = categories.contains(category);
        const std::string label = tr(language, CATEGORY_KEYS[static_cast<std::size_t>(category)]);
        // The tick boxes share the label "##category"; the pushed id is what keeps them apart.
        ImGui::PushID(static_cast<int>(category));
        // `ticked` is passed in and read back: after a change it holds the new state, which is
        // then copied to the set.
        if (tick_box("##category", ticked, label, theme).changed) {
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

void age_combo(AgeFilter& age, RowFlow& row) {
    const Language language = current_language();
    std::vector<std::string> labels;
    for (const char* key : AGE_KEYS) labels.push_back(tr(language, key));
    // A value outside the list is shown as the first entry, without writing to `age`.
    const auto current = static_cast<std::size_t>(age) < labels.size() ? static_cast<std::size_t>(age) : 0;
    const float width = combo_width({labels[0], labels[1], labels[2], labels[3], labels[4]});
    row.next(width);
    if (begin_drop_down("##age", tr(language, "filter.label"), labels[current], width)) {
        for (std::size_t i = 0; i < labels.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            if (drop_down_entry(labels[i], i == current) && i != current) age = static_cast<AgeFilter>(i);
            ImGui::PopID();
        }
        end_drop_down();
    }
}

void size_combo(std::uint64_t& min_size, RowFlow& row) {
    std::vector<std::string> labels;
    for (const MinSizeChoice& c : MIN_SIZE_CHOICES) labels.push_back(choice_label(c));
    // The custom label is measured as well, because the closed box shows it when `min_size`
    // matches none of the choices.
    const float width = combo_width({labels[0], labels[4], tr(current_language(), "filter.custom")});
    row.next(width);
    if (begin_drop_down("##min_size", tr(current_language(), "filter.label"), min_size_label(min_size), width)) {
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
    // Turns by 4 radians a second, so one round takes about 1.57 seconds; at `now` = 2 the angle
    // is 8 - 6.28 = 1.72. The remainder is taken in double before narrowing, so the motion stays
    // smooth when `now` is large.
    const float start = static_cast<float>(std::fmod(now * 4.0, 2 * IM_PI));
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PathArcTo(centre, h * 0.35f, start, start + IM_PI * 1.4f, 24);
    draw->PathStroke(to_imgui(ui.theme.text_weak), 0, 2 * ui.pixels_per_point);
    // Asks for another frame in a thirtieth of a second; each drawn frame asks again, and the
    // requests end once the spinner is no longer drawn.
    request_repaint(ui, 1.0 / 30.0);
}

bool escape_pressed(const KeyInput& keys) {
    return std::any_of(keys.presses.begin(), keys.presses.end(),
                       [](const KeyPress& p) { return p.key == SDL_SCANCODE_ESCAPE && !p.consumed; });
}

// The `true` leaves out whatever follows "##" in a text, as Dear ImGui does for labels.
float text_width(const std::string& text) { return ImGui::CalcTextSize(text.c_str(), nullptr, true).x; }

// The search group's width with a box `box_w` wide: the box, its clear button, the rescan text
// and spinner.
float search_group_width(const SearchState& s, const std::string& rescan_text, float box_w, float h) {
    // The frame height in the rescan part is the spinner's width, and its two gaps stand before
    // and after the text. `h` is the side of the square clear button, counted only while there is
    // a query. These terms must follow what `search_field` draws, or the group no longer ends at
    // the right edge.
    const ImGuiStyle& style = ImGui::GetStyle();
    float group_w = box_w;
    if (!s.query.empty()) group_w += style.ItemSpacing.x + h;
    if (!rescan_text.empty()) group_w += ImGui::GetFrameHeight() + style.ItemSpacing.x * 2 + text_width(rescan_text);
    return group_w;
}

void search_field(PanelContext& c, const std::optional<std::string>& rescan_name, double now, RowFlow& row) {
    SearchState& s = c.panels.search;
    std::vector<char32_t> typed_glyphs;
    const float ppp = c.ui.pixels_per_point;
    const ImGuiStyle& style = ImGui::GetStyle();
    const Language language = current_language();
    const float h = ImGui::GetTextLineHeight() + 10 * ppp;
    std::string rescan_text;
    if (rescan_name) rescan_text = tr_args(language, "rescan.running", {{"name", screen_text(*rescan_name)}});
    // The box gives up width down to its minimum to stay on the filter's line; below that the
    // group takes a line of its own, where the box may have its full width again.
    const float extra = search_group_width(s, rescan_text, 0, h);
    const float after = row.first ? row.left : ImGui::GetItemRectMax().x + style.ItemSpacing.x;
    // At one pixel per point, with the row from 0 to 600 and nothing around the box: if the next
    // item would start at 408, the box shrinks to 192 and stays on the line. If it would start at
    // 520, only 80 are left, under the minimum of 110, so the box goes back to 210 and `next`
    // wraps the group. The floor of 1 keeps the width positive in a very narrow row.
    float box_w = std::min(BOX_WIDTH * ppp, row.right - after - extra);
    if (box_w < BOX_MIN_WIDTH * ppp) box_w = std::max(std::min(BOX_WIDTH * ppp, row.right - row.left - extra), 1.0f);
    const float group_w = search_group_width(s, rescan_text, box_w, h);
    row.next(group_w);
    // Pushes the group to the right edge, but never left of the cursor, where it would cover
    // earlier items.
    const float x = std::max(ImGui::GetCursorScreenPos().x, row.right - group_w);
    ImGui::SetCursorScreenPos(ImVec2(x, ImGui::GetCursorScreenPos().y));
    if (rescan_name) {
        spinner(c.ui, now);
        ImGui::SameLine();
        ImGui::AlignTextToFramePadding();
        ImGui::PushStyleColor(ImGuiCol_Text, vec(c.ui.theme.text_weak));
        ImGui::TextUnformatted(rescan_text.c_str());
        ImGui::PopStyleColor();
        ImGui::SameLine();
    }

    // Must be the same text as the label of the input below, under the same id stack, or the test
    // for the active box never matches.
    const ImGuiID id = ImGui::GetID("##quenfarl_search_box");
    // Escape empties the box. Dear ImGui would restore the text of an active box and report a
    // change, so the box lets go of the keyboard before it sees the key.
    if (ImGui::GetActiveID() == id && escape_pressed(c.ui.keys)) {
        s.query.clear();
        ImGui::ClearActiveID();
    }
    // The request is good for one frame. `SetKeyboardFocusHere` applies to the next item
    // submitted, so no other item may come between this and the input.
    if (s.focus_request) {
        // Keyboard focus goes only to an item of the focused window.
        ImGui::SetWindowFocus();
        ImGui::SetKeyboardFocusHere();
        s.focus_request = false;
    }
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8 * ppp, 5 * ppp));
    // The box's own border is switched off because one that depends on the state is drawn over it
    // afterwards.
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, vec(FIELD_BG));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, vec(FIELD_BG));
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, vec(FIELD_BG));
    ImGui::PushStyleColor(ImGuiCol_Text, vec(FIELD_TEXT));
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, vec(HINT_TEXT));
    ImGui::SetNextItemWidth(box_w);
    const std::string hint = tr(language, "filter.search");
    // The box edits 16-bit characters: the query reaches it with its wider characters on
    // stand-ins and comes back whole.
    KeyInput& keys = c.ui.keys;
    // The query is the master copy. The box text is rewritten only when it no longer decodes to
    // the query, as after Escape or the clear button, so ordinary typing is left alone.
    if (from_box_text(keys.wide, s.box_text) != s.query) s.box_text = to_box_text(keys.wide, s.query);
    // Taken after the rewrite above, so only a change made in the box itself counts as an edit and
    // moves `last_edit`.
    const std::string box_before = s.box_text;
    ImGui::InputTextWithHint("##quenfarl_search_box", hint.c_str(), &s.box_text, ImGuiInputTextFlags_CallbackAlways,
                             text_box_callback, &keys);
    focus_stop(hint);
    const bool edited = s.box_text != box_before;
    if (edited) {
        s.query = from_box_text(keys.wide, s.box_text);
        add_code_points(s.query, typed_glyphs);
    }
    // These questions refer to the item submitted last, so they have to be asked before the clear
    // button is drawn.
    const bool active = ImGui::IsItemActive();
    const bool hovered = ImGui::IsItemHovered();
    // The box also loses the keyboard on a click elsewhere; the key test makes sure that only
    // leaving it with Enter sets `run_now`.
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
    // Characters typed that no scanned name brought: the atlas bakes them too.
    c.ui.name_glyphs.insert(typed_glyphs.begin(), typed_glyphs.end());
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
        // Only the query is emptied here; the box text follows on the next frame through the
        // comparison above the input.
        if (button("##clear_search", "\xC3\x97", ImVec2(h, h))) s.query.clear();
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr(language, "search.clear").c_str());
        ImGui::PopStyleColor(5);
        ImGui::PopStyleVar(2);
    }
}

}  // namespace

// Names follow the menu's order, not the order of ticking. One category shows its name, two are
// joined by a comma, and further ones are counted: four ticked give the first two names and "+2".
// Each category in the set has to appear in `CATEGORY_MENU_ORDER`, since the names are gathered
// from there.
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

// Index 0 is the root, so the line compares the whole scan with and without the filter. There is
// no line until a tree is shown and its filtered sizes exist; missing totals are shown as 0.
std::optional<std::string> filter_showing_line(const ViewState& view, const std::vector<ScanRecord>& scans) {
    if (!current_tree(view, scans) || view.filtered_sizes.empty()) return std::nullopt;
    const SizeView totals = total_sizes(view);
    const std::uint64_t total = totals.empty() ? 0 : totals[0];
    return tr_args(current_language(), "filter.showing",
                   {{"shown", format_size(view.filtered_sizes[0])}, {"total", format_size(total)}});
}

// Sets of equal size are the same when each member of one is in the other, so a single pass is
// enough. The size comparison has to come first: without it, removing a category would go
// unnoticed.
bool filter_changed(const Filter& before, const Filter& after) {
    if (before.min_size != after.min_size || before.categories.size() != after.categories.size()) return true;
    for (const Category c : after.categories)
        if (!before.categories.contains(c)) return true;
    return before.age != after.age;
}

void filter_bar(PanelContext& c, Filter& filter, const std::optional<std::string>& rescan_name, double now) {
    const Language language = current_language();
    RowFlow row;
    row.left = ImGui::GetCursorScreenPos().x;
    // The right edge is measured before anything is drawn, while the available width still covers
    // the whole row.
    row.right = row.left + ImGui::GetContentRegionAvail().x;
    const std::string caption = tr(language, "filter.label");
    row.next(text_width(caption));
    ImGui::AlignTextToFramePadding();
    ImGui::PushStyleColor(ImGuiCol_Text, vec(c.ui.theme.text_strong));
    ImGui::TextUnformatted(caption.c_str());
    ImGui::PopStyleColor();
    const std::string label = filter_button_label(filter.categories);
    row.next(button_size(label).x);
    if (button("##categories", label)) ImGui::OpenPopup("##category_menu");
    if (ImGui::BeginPopup("##category_menu")) {
        category_menu(filter.categories, c.ui.theme);
        ImGui::EndPopup();
    }
    age_combo(filter.age, row);
    size_combo(filter.min_size, row);
    // Clear button and result line appear only while some filter is set. The click is kept in
    // `clear` and applied after both are drawn; it resets types, age and size together and leaves
    // the search text alone.
    if (is_active(filter)) {
        const std::string clear_label = tr(language, "filter.clear");
        row.next(button_size(clear_label).x);
        const bool clear = button("##clear_filter", clear_label);
        if (const auto line = filter_showing_line(c.view, c.scans)) {
            row.next(text_width(*line));
            ImGui::AlignTextToFramePadding();
            ImGui::PushStyleColor(ImGuiCol_Text, vec(c.ui.theme.text_weak));
            ImGui::TextUnformatted(line->c_str());
            ImGui::PopStyleColor();
        }
        if (clear) filter = Filter{};
    }
    // Comes last, because the search box takes its width from the room the other items leave.
    search_field(c, rescan_name, now, row);
}

}  // namespace qf
