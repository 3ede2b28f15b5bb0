// The one behaviour of every pressable area of our own widgets (top bar buttons, switches, list
// rows, round navigation buttons, popup entries): pointer and keyboard activation, hovering,
// holding and dragging, and the area's accessibility entry. It draws nothing; the widget paints
// itself from the response.
#pragma once

#include <imgui.h>

#include "ui/widget_info.h"
#include "ui/widget_response.h"

namespace qf {

// Places an area of `width` x `height` pixels at the cursor with the item id `id` and records
// `info` for this frame (also when the area is scrolled out of view). A release after the
// pointer moved past the drag threshold ends a drag and is never a click. A disabled area
// (ImGui::BeginDisabled) is hovered but never pressed.
WidgetResponse pressable(ImGuiID id, float width, float height, WidgetInfo info);

}  // namespace qf
