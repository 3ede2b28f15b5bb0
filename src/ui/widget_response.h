// What one of our own widgets reports about its area this frame, so the caller can react to
// clicks, drags and hovering. The area is in ImGui's screen coordinates (pixels).
#pragma once

namespace qf {

struct WidgetResponse {
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    bool visible = false;   // inside the visible area (nothing is drawn otherwise)
    bool hovered = false;
    bool clicked = false;   // pointer release on it without a drag, or keyboard activation
    bool secondary_clicked = false;  // released by the right button (when it may press)
    bool changed = false;   // the widget changed the value it edits
    bool focused = false;   // it has the keyboard focus
    bool held = false;      // the pointer pressed it and has not let go
    bool dragging = false;  // held and moved past the drag threshold
    bool animating = false; // still moving: the caller asks for another frame
};

}  // namespace qf
