// The busy spinner: an arc turning once a second, as high as a line of text.
#pragma once

#include "ui/color32.h"

namespace qf {

// Draws the spinner at the cursor as one item of `size` x `size` pixels at time `time`
// (seconds); the caller asks for the next frame while it shows.
void spinner(float size, Color32 color, double time);

}  // namespace qf
