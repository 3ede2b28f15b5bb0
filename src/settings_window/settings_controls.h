// The widgets of the settings rows: the slider with its number box, the segmented choice,
// the drop-down box, the toggle switch and plain buttons, each placed into a row's area from
// its right edge and made a tab stop.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "settings_window/settings_layout.h"
#include "ui/color32.h"

namespace qf {

// A slider's range, step (0: none) and decimals.
struct SliderRange {
    double min = 0, max = 1;
    double step = 0;
    int decimals = 0;
};

// The value a slider stores: clamped into the range, rounded to whole steps from the range's
// start, then to the slider's decimals.
double normalise_slider(double value, const SliderRange& range);

// The number box's text: exactly `decimals` decimals.
std::string slider_text(double value, int decimals);

inline constexpr float SLIDER_RAIL_POINTS = 150, NUMBER_BOX_POINTS = 52;

// Sliders on an unsigned or a float field; normalised every time they are drawn. `name`
// (the row's label) is what assistive technology hears.
void slider_u32(const SettingsLook& look, RowArea& area, const char* id, std::uint32_t& value,
                const SliderRange& range, std::string_view name);
void slider_f32(const SettingsLook& look, RowArea& area, const char* id, float& value, const SliderRange& range,
                std::string_view name);

// One option of a segmented choice: the enum variant's index and its text.
struct ChoiceOption {
    std::uint8_t value = 0;
    std::string label;
};

// The framed row of option buttons; a click writes the option's value into `field`.
void segmented_choice(const SettingsLook& look, RowArea& area, const char* id, std::span<const ChoiceOption> options,
                      std::uint8_t& field);

// A drop-down box at 180 points showing the current entry; picking another entry writes it.
// True while its list is being laid out (shown from the next frame on): draw another frame.
bool choice_combo(const SettingsLook& look, RowArea& area, const char* id, std::span<const ChoiceOption> options,
                  std::uint8_t& field, std::string_view name);

// The toggle switch of the yes/no rows. True while its knob still moves.
bool row_switch(const SettingsLook& look, RowArea& area, bool& on, std::string_view name);

// A button in the toolkit's look, or filled with `fill` and a white strong label when given.
// True when clicked (pointer, Space or Enter).
bool row_button(const SettingsLook& look, RowArea& area, const char* id, std::string_view text,
                std::optional<Color32> fill = std::nullopt, float radius_points = 0, float min_w_points = 0,
                float min_h_points = 0);

// Text in the weak colour, then the toolkit's spinner to its left.
void busy_text(const SettingsLook& look, RowArea& area, std::string_view text, double time);

}  // namespace qf
