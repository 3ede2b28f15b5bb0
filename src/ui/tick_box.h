// A tick box with its label after it, built on `pressable`: a click, Space or Enter flips the
// flag. The box's outline and its ticked fill stand out from the surface at 3:1 or more in
// both themes. It records a tick-box entry with its label and state, and is a stop of the
// keyboard's focus path.
#pragma once

#include <string_view>

#include "ui/theme.h"
#include "ui/widget_response.h"

namespace qf {

// `label` names the box (drawn in `theme`); it is drawn after it unless `show_label` is false. True in `changed`
// when the flag flipped this frame.
WidgetResponse tick_box(const char* id, bool& ticked, std::string_view label, const ThemeColors& theme,
                        bool show_label = true);

}  // namespace qf
