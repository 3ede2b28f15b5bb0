// The busy spinner: an arc turning once a second, as high as a line of text.
#pragma once

#include "ui/color32.h"

struct ImDrawList;
struct ImVec2;

namespace qf {

// Draws the spinner centred at `centre` into `draw`, taking no room of its own.
void draw_spinner(ImDrawList* draw, ImVec2 centre, float size, Color32 color, double time);

// Draws the spinner at the cursor as one item of `size` x `size` pixels at time `time`
// (seconds); the caller asks for the next frame while it shows.
void spinner(float size, Color32 color, double time);

}  // namespace qf
