// What our own widgets tell assistive technology, kept as plain data per frame. Dear ImGui has
// no bridge to screen readers, so nothing reads this but tests (and a bridge, should one come):
// every widget that has a role records one entry in the frame it is drawn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

enum class WidgetRole : std::uint8_t { Switch, ListItem, Button, RadioButton, Chart, Slider, ComboBox, Label, CheckBox };

struct WidgetInfo {
    WidgetRole role = WidgetRole::ListItem;
    bool enabled = true;
    std::optional<bool> selected;  // list items and radio buttons: the row is the selection
    std::optional<bool> on;        // switches: their state
    std::string label;  // sliders and drop-down boxes: their name, ", " and the value shown
    friend bool operator==(const WidgetInfo&, const WidgetInfo&) = default;
};

// The entries of the frame being drawn, in drawing order. UI thread only.
const std::vector<WidgetInfo>& frame_widget_info();

// Called by the shell at the start of every frame.
void clear_widget_info();

void record_widget_info(WidgetInfo info);

// The entry recorded last, for a widget whose state changes after it recorded itself. There
// must be one.
WidgetInfo& last_widget_info();

// A list row's description: the name, its size and its share of `total` joined by ", "
// ("photos, 1.43 MB, 50.0%"); selected = `marked`.
WidgetInfo mark_box_widget_info(std::string_view name, std::uint64_t size, std::uint64_t total, bool marked);

}  // namespace qf
