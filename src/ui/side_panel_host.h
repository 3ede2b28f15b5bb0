// The right-hand side panel of the rings page: an undecorated ImGui window along the right edge
// between the top bar and the bottom, 330 points wide at first, resized by dragging its left
// edge and never narrower than 96 points. Its width is ImGui's own window size, kept in ImGui's
// settings text, which the shell stores between runs.
#pragma once

namespace qf {

inline constexpr float SIDE_PANEL_DEFAULT_WIDTH = 330, SIDE_PANEL_MIN_WIDTH = 96;  // points
inline constexpr const char* SIDE_PANEL_WINDOW = "Side panel";  // its name in the settings text

// Opens the panel below `top` (pixels) for this frame's content, which is drawn before
// end_side_panel. Returns the panel's left edge: the central panel ends there.
float begin_side_panel(float top, float ppp);
void end_side_panel();

}  // namespace qf
