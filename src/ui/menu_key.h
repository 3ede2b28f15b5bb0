// The keys that open a context menu from the keyboard, and whether the chart has the keys.
#pragma once

#include "ui/key_input.h"

namespace qf {

// A press of the Menu key alone, or of F10 with Shift alone, in this frame.
bool menu_key_pressed(const KeyInput& input);

// Whether the chart's own keys (the arrows, Enter, Escape, Backspace, the Menu key) drive the
// chart: no modal layer, menu or drop-down is open, and the keyboard's focus is on the chart or shows
// nowhere.
bool chart_has_keys();

}  // namespace qf
