/*
 * Builds the window's sections by pairing setting rows with the widgets that edit them.
 * settings_body walks the section titles and runs one builder per section inside card, which
 * narrows the layout and paints a frame behind the rows. The builders hand fields of the caller's
 * Settings by reference to the widgets, with choose and combo converting enums to and from the
 * byte the option widgets work on. The flags for widgets that need another frame are gathered into
 * the returned result.
 */
#include "settings_window/settings_body.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <string>
#include <vector>

#include "settings/text_lookup.h"
#include "settings_window/palette_preview.h"
#include "settings_window/settings_controls.h"
#include "ui/theme.h"
#include "ui/ui_state.h"

namespace qf {
namespace {

// The widget edits a plain byte, so the enum is copied out and written back in each frame. This
// relies on every option's value being the number of the matching enumerator; reordering the enum
// without the option lists would store the wrong choice.
template <class E>
void choose(const SettingsLook& look, RowArea& area, const char* id, std::span<const ChoiceOption> options, E& field) {
    auto index = static_cast<std::uint8_t>(field);
    segmented_choice(look, area, id, options, index);
    field = static_cast<E>(index);
}

// Same byte round trip as choose, but it passes on whether the list is just opening, which the
// caller must turn into a request for another frame.
template <class E>
bool combo(const SettingsLook& look, RowArea& area, const char* id, std::span<const ChoiceOption> options, E& field,
           std::string_view name) {
    auto index = static_cast<std::uint8_t>(field);
    const bool appearing = choice_combo(look, area, id, options, index, name);
    field = static_cast<E>(index);
    return appearing;
}

// The card around a section's rows, painted behind them once their height is known.
template <class Body>
void card(const SettingsLook& look, Body body) {
    const ThemeColors& theme = look.ui.theme;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // The rows go to channel 1 and the background later to channel 0, so the merge puts the
    // background underneath although it is drawn last. A draw list cannot be split twice at once,
    // so body must not split this one again.
    draw->ChannelsSplit(2);
    draw->ChannelsSetCurrent(1);
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    const float mx = look.points(12), my = look.points(6);
    ImGui::SetCursorScreenPos(ImVec2(start.x + mx, start.y + my));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, look.points(2)));
    // The group makes all rows count as one item, whose lower edge gives the card's height after
    // EndGroup.
    ImGui::BeginGroup();
    ImGui::PushItemWidth(width - 2 * mx);
    // Rows take the card's inner width.
    ImGui::Dummy(ImVec2(width - 2 * mx, 0));
    const ImVec2 inner = ImGui::GetCursorScreenPos();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // setting_row takes its width from the available content region, so the right edge is moved in
    // for the rows and put back afterwards. With a card 400 pixels wide and a margin of 12, rows
    // get 376.
    const float old_max = window->WorkRect.Max.x;
    window->WorkRect.Max.x = inner.x + width - 2 * mx;
    window->ContentRegionRect.Max.x = window->WorkRect.Max.x;
    body();
    window->WorkRect.Max.x = old_max;
    window->ContentRegionRect.Max.x = old_max;
    ImGui::PopItemWidth();
    ImGui::EndGroup();
    ImGui::PopStyleVar();
    // The item rectangle must be read before another item is submitted, as it describes the last
    // one, here the group.
    const ImVec2 end(start.x + width, ImGui::GetItemRectMax().y + my);
    draw->ChannelsSetCurrent(0);
    draw->AddRectFilled(start, end, to_imgui(theme.bg_faint), look.points(8));
    draw->AddRect(start, end, to_imgui(at_factor(theme.border, 0.75f)), look.points(8), 0, look.points(1));
    draw->ChannelsMerge();
    // The cursor goes to the card's lower left corner, and the empty item makes the enclosing
    // window count the card's full extent.
    ImGui::SetCursorScreenPos(ImVec2(start.x, end.y));
    ImGui::Dummy(ImVec2(width, 0));
}

// Item spacing comes on top of this height. Inside a card, where spacing is 2 points, a gap of 2
// leaves about 6 points between two rows: 2 after the row, the gap, and 2 after it.
void gap(const SettingsLook& look, float points) { ImGui::Dummy(ImVec2(0, look.points(points))); }

// Builds an owning list. The widgets take it as a span, so callers keep the result in a local
// variable that outlives the setting_row call.
std::vector<ChoiceOption> options(std::initializer_list<std::pair<std::uint8_t, std::string>> list) {
    std::vector<ChoiceOption> out;
    for (const auto& [value, label] : list) out.push_back({value, label});
    return out;
}

// Returns true while a switch knob moves or a drop-down list is opening. The row callbacks run
// inside setting_row, so their captures of locals by reference stay valid and animating is
// complete at the return.
bool appearance_settings(const SettingsLook& look, Settings& s) {
    bool animating = false;
    const std::string automatic = tr_current("settings.auto");
    const auto themes = options({{0, automatic}, {1, tr_current("settings.light")}, {2, tr_current("settings.dark")}});
    setting_row(look, tr_current("settings.theme"), "", [&](RowArea& a) { choose(look, a, "theme", themes, s.theme); });
    gap(look, 2);
    const auto sizes = options({{0, automatic}, {1, "S"}, {2, "M"}, {3, "L"}, {4, "XL"}});
    setting_row(look, tr_current("settings.ui_size"), tr_current("settings.ui_size_hint"),
                [&](RowArea& a) { choose(look, a, "ui_size", sizes, s.ui_scale); });
    gap(look, 2);
    ring_colours_row(look, tr_current("settings.ring_colours"));
    gap(look, 8);
    palette_preview(look, s.palette);
    gap(look, 8);
    const std::string labels = tr_current("settings.labels");
    setting_row(look, labels, tr_current("settings.labels_hint"),
                [&](RowArea& a) { animating |= row_switch(look, a, s.show_labels, labels); });
    gap(look, 2);
    const std::string anim = tr_current("settings.anim");
    // The range is 0 to 1.5 without steps, kept to two decimals: 0.126 is stored as 0.13.
    setting_row(look, anim, tr_current("settings.anim_hint"),
                [&](RowArea& a) { slider_f32(look, a, "anim", s.anim_secs, {0, 1.5, 0, 2}, anim); });
    gap(look, 2);
    const std::string language = tr_current("settings.language");
    // Only entry 0 is looked up as a translation; the language names are literals and read the
    // same whichever language is active.
    const auto languages = options({{0, tr_current("settings.language_system")},
                                    {1, "English"},
                                    {2, "Deutsch"},
                                    {3, "Fran\u00E7ais"},
                                    {4, "Espa\u00F1ol"},
                                    {5, "\u65E5\u672C\u8A9E"}});
    setting_row(look, language, tr_current("settings.language_hint"),
                [&](RowArea& a) { animating |= combo(look, a, "settings-language", languages, s.language, language); });
    gap(look, 2);
    const std::string units = tr_current("settings.units");
    const auto unit_items =
        options({{0, tr_current("units.auto")}, {1, tr_current("units.decimal")}, {2, tr_current("units.binary")}});
    setting_row(look, units, tr_current("settings.units_hint_windows"),
                [&](RowArea& a) { animating |= combo(look, a, "settings-size-units", unit_items, s.units, units); });
    return animating;
}

// Only the switch can ask for another frame here; the sliders report nothing.
bool rings_settings(const SettingsLook& look, Settings& s) {
    bool animating = false;
    const std::string rings = tr_current("settings.rings_shown");
    setting_row(look, rings, "", [&](RowArea& a) { slider_u32(look, a, "rings", s.rings, {1, 10, 1, 0}, rings); });
    gap(look, 2);
    const std::string lump = tr_current("settings.lump");
    setting_row(look, lump, tr_current("settings.lump_hint"),
                [&](RowArea& a) { slider_u32(look, a, "lump", s.lump_files_over_dirs, {0, 50, 1, 0}, lump); });
    gap(look, 2);
    const std::string angle = tr_current("settings.min_angle");
    // One decimal and no step: 2.34 is stored as 2.3, and anything below 0.1 becomes 0.1.
    setting_row(look, angle, tr_current("settings.min_angle_hint"),
                [&](RowArea& a) { slider_f32(look, a, "min_angle", s.min_angle_deg, {0.1, 5.0, 0, 1}, angle); });
    gap(look, 2);
    const std::string hidden = tr_current("settings.hidden");
    setting_row(look, hidden, tr_current("settings.hidden_hint"),
                [&](RowArea& a) { animating |= row_switch(look, a, s.show_hidden, hidden); });
    return animating;
}

// The switch stays outside the disabled block so that it can turn the band back on. Sliders inside
// the block still pull their stored values into range, because that happens whenever they are
// drawn.
bool band_settings(const SettingsLook& look, Settings& s) {
    bool animating = false;
    const std::string show = tr_current("settings.band_show");
    setting_row(look, show, tr_current("settings.band_show_hint"),
                [&](RowArea& a) { animating |= row_switch(look, a, s.show_top, show); });
    // A change made by the switch in this frame already counts.
    ImGui::BeginDisabled(!s.show_top);
    gap(look, 2);
    const std::string items = tr_current("settings.band_items");
    setting_row(look, items, "", [&](RowArea& a) { slider_u32(look, a, "band_items", s.top_n, {1, 10, 1, 0}, items); });
    gap(look, 2);
    const auto modes = options({{0, tr_current("settings.band_direct")}, {1, tr_current("settings.band_deep")}});
    setting_row(look, tr_current("settings.band_mode"), "",
                [&](RowArea& a) { choose(look, a, "band_mode", modes, s.top_mode); });
    gap(look, 2);
    const std::string min = tr_current("settings.band_min");
    setting_row(look, min, tr_current("settings.band_min_hint"),
                [&](RowArea& a) { slider_f32(look, a, "band_min", s.top_min_px, {10, 200, 0, 0}, min); });
    ImGui::EndDisabled();
    return animating;
}

}  // namespace

// The result starts fresh in each call, and the sections add to it in order, so it describes this
// frame alone.
UpdateRowsResult settings_body(const SettingsLook& look, Settings& settings, const UpdateRowState& update,
                               double time) {
    UpdateRowsResult result;
    ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, look.points(10));
    const std::array<const char*, 5> titles = {"settings.appearance", "settings.rings", "settings.band",
                                               "settings.updates", "settings.about"};
    // The index ties a title to its case in the switch below, so a new section needs both, in the
    // same position.
    for (std::size_t i = 0; i < titles.size(); ++i) {
        gap(look, 12);
        settings_section(look, tr_current(titles[i]));
        gap(look, 5);
        // The section number goes into the ID stack, so equal widget names in two sections do not
        // collide.
        ImGui::PushID(static_cast<int>(i));
        card(look, [&] {
            switch (i) {
                case 0: result.animating |= appearance_settings(look, settings); break;
                case 1: result.animating |= rings_settings(look, settings); break;
                case 2: result.animating |= band_settings(look, settings); break;
                case 3: update_settings(look, settings.check_updates, update, time, result); break;
                default: about_settings(look, result); break;
            }
        });
        ImGui::PopID();
    }
    ImGui::PopStyleVar();
    return result;
}

}  // namespace qf
