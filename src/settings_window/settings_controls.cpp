/*
 * Implements the row widgets on top of Dear ImGui and the program's own button, drop-down, switch
 * and spinner. Each one works out its size first, calls area.place to move the cursor to its spot,
 * then draws there; since place fills a row from the right, the part drawn first ends up
 * rightmost. Values belong to the caller and are changed through references. The sliders send both
 * stored and edited values through normalise_slider, while the option widgets write only values
 * taken from their option lists.
 */
#include "settings_window/settings_controls.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "ui/button.h"
#include "ui/drop_down.h"
#include "ui/focus_path.h"
#include "ui/spinner.h"
#include "ui/theme.h"
#include "ui/toggle_switch.h"
#include "ui/ui_state.h"
#include "ui/widget_info.h"

namespace qf {
namespace {

// Describes the item submitted last, whose flags tell whether it is disabled, so it must be called
// before another item follows. A name "Rings" with the value "4" is recorded as "Rings, 4"; an
// empty value adds nothing.
void record(WidgetRole role, std::string_view name, std::string value = {}, std::optional<bool> selected = {}) {
    WidgetInfo info;
    info.role = role;
    info.enabled = !(ImGui::GetItemFlags() & ImGuiItemFlags_Disabled);
    info.label.assign(name);
    if (!value.empty()) info.label += ", " + value;
    info.selected = selected;
    record_widget_info(std::move(info));
}

// Number box and rail edit the same double, and one normalising step at the end handles both.
// Typing 99 into a slider for 1 to 10 therefore stores 10. The range's ends must fit into T, since
// the cast back relies on them.
template <class T>
void slider(const SettingsLook& look, RowArea& area, const char* id, T& value, const SliderRange& range,
            std::string_view name) {
    // Stored values outside the range are pulled in as soon as the slider shows.
    value = static_cast<T>(normalise_slider(static_cast<double>(value), range));
    const float box_w = look.points(NUMBER_BOX_POINTS);
    const float rail_w = look.points(SLIDER_RAIL_POINTS);
    const float h = ImGui::GetFrameHeight();
    ImGui::PushID(id);
    const std::string format = "%." + std::to_string(range.decimals) + "f";
    double shown = static_cast<double>(value);
    area.place(box_w, h);
    ImGui::SetNextItemWidth(box_w);
    bool changed = ImGui::InputScalar("##box", ImGuiDataType_Double, &shown, nullptr, nullptr, format.c_str());
    focus_stop(name);
    // value is written only after both widgets, so the recorded text is the number from before
    // this frame's edit.
    record(WidgetRole::Slider, name, slider_text(static_cast<double>(value), range.decimals));
    area.place(rail_w, h);
    ImGui::SetNextItemWidth(rail_w);
    // SliderScalar reads its limits through pointers to the same type as the value. The empty
    // format hides the number on the rail, and NoInput turns off typing there, which the box
    // already offers.
    double min = range.min, max = range.max;
    changed |= ImGui::SliderScalar("##rail", ImGuiDataType_Double, &shown, &min, &max, "",
                                   ImGuiSliderFlags_AlwaysClamp | ImGuiSliderFlags_NoInput);
    focus_stop(name);
    if (changed) value = static_cast<T>(normalise_slider(shown, range));
    ImGui::PopID();
}

}  // namespace

// With the range 1 to 10 and step 1, 3.6 becomes 1 + round(2.6) = 4. The last clamp is needed
// because rounding can leave the range: from 0 to 10 in steps of 4, the value 10 rounds to 12 and
// comes back to 10. The range's min must not exceed its max.
double normalise_slider(double value, const SliderRange& range) {
    if (!(value >= range.min)) value = range.min;  // NaN too
    if (value > range.max) value = range.max;
    if (range.step > 0) value = range.min + std::round((value - range.min) / range.step) * range.step;
    const double scale = std::pow(10.0, range.decimals);
    value = std::round(value * scale) / scale;
    return std::clamp(value, range.min, range.max);
}

// to_chars ignores the locale, so the separator is always a point: 0.5 with two decimals gives
// "0.50".
std::string slider_text(double value, int decimals) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

// The slider template is local to this source file, so each field type it supports needs a wrapper
// like this one.
void slider_u32(const SettingsLook& look, RowArea& area, const char* id, std::uint32_t& value,
                const SliderRange& range, std::string_view name) {
    slider(look, area, id, value, range, name);
}

void slider_f32(const SettingsLook& look, RowArea& area, const char* id, float& value, const SliderRange& range,
                std::string_view name) {
    slider(look, area, id, value, range, name);
}

void segmented_choice(const SettingsLook& look, RowArea& area, const char* id, std::span<const ChoiceOption> options,
                      std::uint8_t& field) {
    const ThemeColors& theme = look.ui.theme;
    const ImGuiStyle& style = ImGui::GetStyle();
    const float gap = look.points(2), margin = look.points(2);
    const float min_w = look.points(54), h = std::max(look.points(22), ImGui::GetFontSize() + style.FramePadding.y);
    // The full width must be known before place can align the frame to the right. Three short
    // labels at the 54-point minimum give 3 * 54 + 2 * 2 + 2 * 2 = 170 points. The list needs at
    // least one option, as size() - 1 is unsigned.
    float total = 0;
    for (const ChoiceOption& o : options)
        total += std::max(min_w, ImGui::CalcTextSize(o.label.c_str()).x + style.FramePadding.x * 2);
    total += gap * static_cast<float>(options.size() - 1) + margin * 2;
    area.place(total, h + margin * 2);
    const ImVec2 frame_min = ImGui::GetCursorScreenPos();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(frame_min, ImVec2(frame_min.x + total, frame_min.y + h + margin * 2),
                        to_imgui(theme.bg_extreme), look.points(6));
    draw->AddRect(frame_min, ImVec2(frame_min.x + total, frame_min.y + h + margin * 2),
                  to_imgui(at_factor(theme.border, 0.70f)), look.points(6), 0, look.points(1));
    float x = frame_min.x + margin;
    ImGui::PushID(id);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, look.points(5));
    for (const ChoiceOption& o : options) {
        // This must stay the same formula as in the sum above, or the buttons no longer fill the
        // frame exactly.
        const float w = std::max(min_w, ImGui::CalcTextSize(o.label.c_str()).x + style.FramePadding.x * 2);
        // Taken before the button is handled, so a clicked option gets its selected look from the
        // next frame on.
        const bool selected = o.value == field;
        const Color32 fill = selected ? at_factor(ACCENT, theme.dark ? 0.30f : 0.14f) : TRANSPARENT;
        ImGui::PushStyleColor(ImGuiCol_Button, to_imgui(fill));
        ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(selected ? (theme.dark ? WHITE : ACCENT) : theme.text));
        ImGui::PushStyleColor(ImGuiCol_Border, to_imgui(selected ? at_factor(ACCENT, 0.70f) : TRANSPARENT));
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, selected ? look.points(1) : 0.0f);
        ImGui::SetCursorScreenPos(ImVec2(x, frame_min.y + margin));
        // All buttons share the name "option"; the value tells their IDs apart and so must be
        // unique within the list.
        ImGui::PushID(o.value);
        ButtonLook choice;
        choice.selected = selected;
        if (button("option", o.label, ImVec2(w, h), choice)) field = o.value;
        ImGui::PopID();
        ImGui::PopStyleVar();
        ImGui::PopStyleColor(3);
        x += w + gap;
    }
    ImGui::PopStyleVar();
    ImGui::PopID();
}

bool choice_combo(const SettingsLook& look, RowArea& area, const char* id, std::span<const ChoiceOption> options,
                  std::uint8_t& field, std::string_view name) {
    bool appearing = false;
    // Stays empty when no option matches the field, so the box then shows no entry.
    std::string preview;
    for (const ChoiceOption& o : options)
        if (o.value == field) preview = o.label;
    const float w = look.points(180);
    area.place(w, ImGui::GetFrameHeight());
    ImGui::SetNextItemWidth(w);
    ImGui::PushID(id);
    if (begin_drop_down("##combo", name, preview)) {
        // Asked between begin and end, while the list is the current window; it is true only in
        // the frame in which the list appears.
        appearing = ImGui::IsWindowAppearing();
        for (const ChoiceOption& o : options) {
            const bool selected = o.value == field;
            ImGui::PushID(o.value);
            if (drop_down_entry(o.label, selected) && !selected) field = o.value;
            ImGui::PopID();
            // Follows the entry directly, because record reads the flags of the last item.
            record(WidgetRole::ListItem, o.label, {}, selected);
        }
        end_drop_down();
    }
    ImGui::PopID();
    return appearing;
}

// The switch gets the scale itself, while place needs its size already in pixels.
bool row_switch(const SettingsLook& look, RowArea& area, bool& on, std::string_view name) {
    area.place(look.points(TOGGLE_WIDTH), look.points(TOGGLE_HEIGHT));
    const WidgetResponse response = toggle_switch(on, name, look.ui.theme, look.ppp);
    return response.animating;
}

// The text is measured with the same font the button draws with, and the minimums only widen or
// heighten the result. A radius of 0 keeps the default of ButtonLook, and without a fill the kind
// does too.
bool row_button(const SettingsLook& look, RowArea& area, const char* id, std::string_view text,
                std::optional<Color32> fill, float radius_points, float min_w_points, float min_h_points) {
    ButtonLook button_look;
    if (fill) {
        button_look.kind = ButtonKind::Accent;
        button_look.fill = fill;
    }
    if (radius_points > 0) button_look.radius = look.points(radius_points);
    button_look.font = look.ui.fonts.body ? look.ui.fonts.body : ImGui::GetFont();
    button_look.font_px = button_look.font->FontSize;
    const ImVec2 text_size = button_look.font->CalcTextSizeA(button_look.font_px, FLT_MAX, 0, text.data(),
                                                             text.data() + text.size());
    const ImVec2 size(std::max(look.points(min_w_points), text_size.x + ImGui::GetStyle().FramePadding.x * 2),
                      std::max(look.points(min_h_points), ImGui::GetFrameHeight()));
    area.place(size.x, size.y);
    return button(id, text, size, button_look);
}

void busy_text(const SettingsLook& look, RowArea& area, std::string_view text, double time) {
    ImFont* font = look.ui.fonts.body ? look.ui.fonts.body : ImGui::GetFont();
    const ImVec2 size = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, text.data(), text.data() + text.size());
    area.place(size.x, size.y);
    // The limit is one pixel above the measured width, so that a small rounding difference does
    // not make the text count as too wide.
    sized_text(font, font->FontSize, text, to_imgui(look.ui.theme.text_weak), size.x + 1);
    const float s = ImGui::GetFontSize();
    area.place(s, s);
    spinner(s, look.ui.theme.text_weak, time);
}

}  // namespace qf
