// The one behaviour of every pressable area of our own widgets (top bar buttons, switches, list
// rows, round navigation buttons, popup entries): pointer and keyboard activation, hovering,
// holding and dragging, and the area's accessibility entry. It draws nothing; the widget paints
// itself from the response.
#pragma once

#include <imgui.h>

#include "ui/widget_info.h"
#include "ui/widget_response.h"

namespace qf {

struct PressOptions {
    bool secondary = false;  // the right button presses it too (WidgetResponse::secondary_clicked)
    bool start = false;      // the focus rests here when no other control has it (the chart)
    bool focusable = true;   // false: the pointer's shortcut to what a control next to it does
};

// Places an area of `width` x `height` pixels at the cursor with the item id `id` and records
// `info` for this frame (also when the area is scrolled out of view). A release after the
// pointer moved past the drag threshold ends a drag and is never a click. A disabled area
// (ImGui::BeginDisabled) is hovered but never pressed. The area is a stop of the keyboard's
// focus path and the ring shows round it while it has the focus.
WidgetResponse pressable(ImGuiID id, float width, float height, WidgetInfo info, PressOptions options = {});

// An area that only senses the pointer (a hover text over a cut path): no stop, no entry.
bool hover_area(const char* id, float width, float height);

}  // namespace qf
