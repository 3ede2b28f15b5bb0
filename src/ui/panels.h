// Undecorated panels placed by our own layout each frame (ImGui's windows would otherwise
// keep positions and sizes of their own).
#pragma once

namespace qf {

struct PanelRect {
    float x = 0, y = 0, w = 0, h = 0;
};

// Begins an undecorated, unmovable window `id` filling `rect`; always pair with end_panel.
// Returns false when nothing inside needs drawing.
bool begin_panel(const char* id, PanelRect rect);
void end_panel();

}  // namespace qf
