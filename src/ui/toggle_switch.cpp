/*
 * Keeps geometry and colours in functions that depend only on their arguments, and lets
 * toggle_switch join them to input and animation. A frame runs in order: press, flip, record the
 * state, advance the knob, paint. The caller owns the flag; the knob's progress is looked up by
 * the widget's id.
 */
#include "ui/toggle_switch.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/animated_flag.h"
#include "ui/pressable.h"
#include "ui/theme.h"

namespace qf {

ToggleGeometry toggle_geometry(float x, float y, float t, float ppp) {
    ToggleGeometry g{};
    g.track_min_x = x;
    g.track_min_y = y;
    g.track_max_x = x + TOGGLE_WIDTH * ppp;
    g.track_max_y = y + TOGGLE_HEIGHT * ppp;
    g.track_radius = 5 * ppp;
    g.outline_width = 1 * ppp;
    // Half the line's width, so the stroke ends at the track's edge: at 2 pixels per point the
    // line is 2 wide and its centre lies 1 inside.
    g.outline_inset = g.outline_width / 2;
    const float left = g.track_min_x + TOGGLE_KNOB_INSET * ppp;
    const float right = g.track_max_x - TOGGLE_KNOB_INSET * ppp;
    // Blends between the two resting centres. At x = 0 and 1 pixel per point they are 9 and 25, so
    // t = 0.5 gives 17 and a knob from 11 to 23; at rest the knob keeps 3 points from the track's
    // end.
    const float cx = (1 - t) * left + t * right;
    const float cy = (g.track_min_y + g.track_max_y) / 2;
    const float half = TOGGLE_KNOB * ppp / 2;
    g.knob_min_x = cx - half;
    g.knob_max_x = cx + half;
    g.knob_min_y = cy - half;
    g.knob_max_y = cy + half;
    g.knob_radius = 3 * ppp;
    return g;
}

ToggleColors toggle_colors(bool on, const ThemeColors& theme) {
    // Depends on the flag alone, so the colours change at once while the knob is still sliding.
    if (on) return {ACCENT, ACCENT, WHITE};
    return {theme.widget_inactive, theme.border, at_opacity(theme.text, 65)};
}

// The id comes from the label and the enclosing ID scope, so two switches with equal labels in one
// scope would share it; push an ID to tell them apart.
WidgetResponse toggle_switch(bool& on, std::string_view label, const ThemeColors& theme, float ppp) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // The label names the switch for accessibility only: hashed as bytes, never parsed.
    const ImGuiID id = ImHashData(label.data(), label.size(), window->IDStack.back());
    WidgetInfo info;
    info.role = WidgetRole::Switch;
    info.label.assign(label);
    WidgetResponse response = pressable(id, TOGGLE_WIDTH * ppp, TOGGLE_HEIGHT * ppp, std::move(info));
    if (response.clicked) {
        on = !on;
        response.changed = true;
        ImGui::MarkItemEdited(id);
    }
    // The entry tells the state after this frame's click.
    last_widget_info().on = on;
    // The state is already recorded, so a switch out of view skips only the animation step and the
    // painting.
    if (!response.visible) return response;
    const ImRect bb(response.min_x, response.min_y, response.max_x, response.max_y);

    // Comes after the flip, so the knob starts towards its new end in the frame of the click.
    const FlagPosition position = animate_flag(id, on);
    response.animating = position.moving;
    const ToggleGeometry g = toggle_geometry(bb.Min.x, bb.Min.y, ease_out_cubic(position.t), ppp);
    const ToggleColors colors = toggle_colors(on, theme);
    ImDrawList* draw = window->DrawList;
    draw->AddRectFilled(ImVec2(g.track_min_x, g.track_min_y), ImVec2(g.track_max_x, g.track_max_y),
                        to_imgui(colors.track_fill), g.track_radius);
    // ImGui strokes half a pixel inside the corners it is given; undo that so the line's
    // centre is exactly half its width inside the track.
    draw->AddRect(ImVec2(g.track_min_x + g.outline_inset - 0.5f, g.track_min_y + g.outline_inset - 0.5f),
                  ImVec2(g.track_max_x - g.outline_inset + 0.5f, g.track_max_y - g.outline_inset + 0.5f),
                  to_imgui(colors.track_outline), g.track_radius - g.outline_inset, 0, g.outline_width);
    // Painted last, over fill and outline: the off knob is partly transparent and blends with the
    // track beneath.
    draw->AddRectFilled(ImVec2(g.knob_min_x, g.knob_min_y), ImVec2(g.knob_max_x, g.knob_max_y), to_imgui(colors.knob),
                        g.knob_radius);
    return response;
}

}  // namespace qf
