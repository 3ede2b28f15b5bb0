// The theme's colours by role, read from Dear ImGui's current style (the shell sets the style
// from the theme), as premultiplied colours.
#pragma once

#include "ui/color32.h"

namespace qf {

struct StyleRoles {
    Color32 text;            // ImGuiCol_Text
    Color32 strong_text;     // the extreme of the text colour: white in a dark theme, black in a light one
    Color32 weak_text;       // ImGuiCol_TextDisabled
    Color32 selection;       // ImGuiCol_TextSelectedBg
    Color32 widget_fill;     // ImGuiCol_FrameBg: an inactive widget's background
    Color32 widget_outline;  // ImGuiCol_Border
    Color32 hovered_fill;    // ImGuiCol_FrameBgHovered
    Color32 panel_fill;      // ImGuiCol_WindowBg
    bool dark = true;        // the panel background is dark
};

// The roles of the current ImGui context's style.
StyleRoles style_roles();

// The accent colour of the interface.
inline constexpr Color32 ACCENT = rgb(255, 77, 90);

}  // namespace qf
