// A drop-down box: its closed face (a stop of the keyboard's focus path, with the ring, and a
// drop-down entry for accessibility) and, while open, its list of choices. Space or Enter
// opens it; in the open list the arrows move, Enter picks and Escape closes it, and the page
// behind it does not see those keys.
#pragma once

#include <string_view>

namespace qf {

// Draws the face with `shown` (the current choice) at the cursor, `width` pixels wide (0: the
// next item width). True while the list is open: draw the entries, then end_drop_down.
bool begin_drop_down(const char* id, std::string_view name, std::string_view shown, float width = 0);

// One choice of the open list; true when picked in this frame.
bool drop_down_entry(std::string_view label, bool selected);

void end_drop_down();

// An entry of an open pop-up menu, one of our own texts (never a scanned name); true when
// picked.
bool menu_entry(std::string_view label, bool selected = false);

}  // namespace qf
