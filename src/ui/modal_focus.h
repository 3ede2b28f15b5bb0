// Keyboard reach inside a modal layer. Dear ImGui 1.86 tabs only between text fields, so a
// layer keeps its own focus: every control it draws registers as a stop in drawing order,
// Tab and Shift+Tab move between the stops, Space and Enter activate the focused one, and a
// ring shows where the focus is. The focus starts on the stop the layer names (the cleanup
// dialog's Cancel), so Enter alone never confirms anything.
#pragma once

#include <cstdint>
#include <vector>

namespace qf {

using FocusId = unsigned int;  // an ImGui id

struct ModalFocus {
    FocusId focused = 0;              // 0: the start stop, once it is drawn
    std::vector<FocusId> stops;       // this frame's stops, in drawing order
    std::vector<FocusId> last_stops;  // last frame's
    int move = 0;                     // +1 Tab, -1 Shift+Tab, read at the frame's start
    bool activate = false;            // Space or Enter pressed this frame
};

// At the start of the layer's content: reads this frame's Tab, Space and Enter presses.
void begin_modal_focus(ModalFocus& focus);

// After drawing a control (ImGui's last item): registers it as a stop. `start` marks the stop
// the focus starts on. Draws the focus ring around it when it has the focus; true when the
// keyboard activated it this frame.
bool focus_stop(ModalFocus& focus, float ppp, bool start = false);

// At the end of the layer's content: applies a Tab move.
void end_modal_focus(ModalFocus& focus);

}  // namespace qf
