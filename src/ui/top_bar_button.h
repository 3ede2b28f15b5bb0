// The top bar's icon button: a 28 x 28-point click area with an icon centred in it, a rounded
// hover fill when the pointer is over it or it has the keyboard focus, and its label for
// assistive technology. The caller adds the hover text and reacts to the click.
#pragma once

#include <string_view>

#include "ui/color32.h"
#include "ui/widget_response.h"

namespace qf {

struct ThemeColors;

inline constexpr float TOP_BAR_BUTTON_POINTS = 28.0f;

// `icon` is a texture (may be null: then only the area and its fill are drawn) shown at
// `icon_w` x `icon_h` points, tinted with `tint`.
WidgetResponse top_bar_button(void* icon, float icon_w, float icon_h, std::string_view label, Color32 tint,
                              const ThemeColors& theme, float ppp);

}  // namespace qf
