// The colour roles the screens name, one record per visual mode, and the ImGui style made
// from a record at a scale. The application keeps the record in use (app.ui.theme) and hands
// it down to what paints with it; nothing keeps a copy of its own.
#pragma once

#include "ui/color32.h"

struct ImGuiStyle;

namespace qf {

struct ThemeColors {
    bool dark = true;
    Color32 text_strong;     // headings, values
    Color32 text;            // ordinary text
    Color32 text_weak;       // hints, secondary lines
    Color32 bg_faint;        // cards, frames inside panels
    Color32 bg_extreme;      // the deepest background (behind panels)
    Color32 panel_bg;        // panels and windows
    Color32 widget_inactive; // buttons and fields at rest
    Color32 widget_hovered;
    Color32 widget_active;
    Color32 selection;
    Color32 tick_fill;       // a ticked tick box (the accent, deeper where the surfaces are light)
    Color32 scrollbar_grab;  // a scrollbar's handle (its track is the card colour)
    Color32 focus_ring;      // round the control the keyboard is on, 3:1 or more against every surface
    Color32 border;
    Color32 warning;
    Color32 error;
};

ThemeColors dark_theme();
ThemeColors light_theme();

// A fresh style for `colors` with every size scaled by `scale` (ImGui's own scaling is
// cumulative, so it always starts from the default style).
void make_style(ImGuiStyle& style, const ThemeColors& colors, float scale);

// The accent colour of the interface.
inline constexpr Color32 ACCENT = rgb(255, 77, 90);

}  // namespace qf
