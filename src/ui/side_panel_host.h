// The right-hand side panel of the rings page: an undecorated ImGui window along the right edge
// between the top bar and the bottom, 330 points wide at first, resized by dragging its left
// edge and never narrower than 96 points. Its width is kept in points, so it keeps its size on
// the screen when the scale changes; the shell stores it in ImGui's settings text, in a section
// of its own that ImGui passes over.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qf {

inline constexpr float SIDE_PANEL_DEFAULT_WIDTH = 330, SIDE_PANEL_MIN_WIDTH = 96;  // points
inline constexpr const char* SIDE_PANEL_WINDOW = "Side panel";  // its name in the settings text

// Opens the panel below `top` (pixels) for this frame's content, which is drawn before
// end_side_panel. `width_points` is the panel's width in points, 0 until known: the first
// frame takes it from a width ImGui's settings text stored in pixels (older stored files,
// read at today's scale) or the default. A drag of the edge changes it. Returns the panel's
// left edge: the central panel ends there.
float begin_side_panel(float top, float ppp, float& width_points);
void end_side_panel();

// The width's section of the settings text, appended to ImGui's own text when it is stored,
// and the width read back from a stored text (none when it holds no valid width).
std::string side_panel_settings(float width_points);
std::optional<float> stored_side_panel_width(std::string_view settings_text);

}  // namespace qf
