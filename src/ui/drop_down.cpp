/*
 * Wraps ImGui's combo so that its face is also reported to the focus path and the widget records,
 * whether the list is open or closed. Call end_drop_down only after begin_drop_down returned true.
 */
#include "ui/drop_down.h"

#include <imgui.h>

#include <string>

#include "ui/focus_path.h"
#include "ui/widget_info.h"

namespace qf {

bool begin_drop_down(const char* id, std::string_view name, std::string_view shown, float width) {
    if (width > 0) ImGui::SetNextItemWidth(width);
    const std::string preview(shown);
    const bool open = ImGui::BeginCombo(id, preview.c_str());
    std::string label(name);
    // "Sort" showing "Size" is announced as "Sort, Size"; without a name, just "Size".
    if (!label.empty()) label += ", ";
    label += shown;
    focus_stop(label);
    record_widget_info({WidgetRole::ComboBox, true, std::nullopt, std::nullopt, std::move(label)});
    return open;
}

bool drop_down_entry(std::string_view label, bool selected) {
    const bool picked = menu_entry(label, selected);
    // Acts on the item just drawn, so it must follow menu_entry.
    if (selected && ImGui::IsWindowAppearing()) ImGui::SetItemDefaultFocus();
    return picked;
}

void end_drop_down() { ImGui::EndCombo(); }

bool menu_entry(std::string_view label, bool selected) {
    // Our own texts (choices, commands), never a scanned name.
    return ImGui::Selectable(std::string(label).c_str(), selected);
}

}  // namespace qf
