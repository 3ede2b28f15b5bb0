// Keyboard reach inside a modal layer: Tab and Shift+Tab move through every control in
// drawing order (Dear ImGui 1.86 tabs only through text fields), and Enter activates the
// focused control as Space does.
#pragma once

#include <vector>

struct ImGuiWindow;
typedef unsigned int ImGuiID;

namespace qf {

struct TabStop {
    ImGuiID id = 0;
    ImGuiWindow* window = nullptr;
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;  // screen pixels
};

// The controls of one frame, in drawing order.
struct TabCycle {
    std::vector<TabStop> stops;
    int direction = 0;  // +1 Tab, -1 Shift+Tab, 0 none this frame
};

// Before the first control: takes this frame's Tab (cancelling Dear ImGui's own text-field
// tabbing) and turns Enter on the focused control into its activation.
void begin_tab_cycle(TabCycle& cycle);

// Right after a control: makes the last item a tab stop.
void tab_stop(TabCycle& cycle);

// After the last control: moves the keyboard focus to the next or previous stop.
void end_tab_cycle(TabCycle& cycle);

}  // namespace qf
