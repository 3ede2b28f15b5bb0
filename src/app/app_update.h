// One frame of the application, in its fixed order. It is split in two because Dear ImGui
// cannot rebuild its font atlas inside a frame: `app_prepare_frame` applies what must be in
// place before the frame begins (size units, language, theme, interface size, fonts) and
// `app_update` draws the frame.
#pragma once

#include "ui/window.h"

namespace qf {

struct App;

// Before ImGui's frame. True when the font atlas was rebuilt (the renderer's font texture
// must be made again).
bool app_prepare_frame(App& app);

// Inside ImGui's frame: shortcuts, worker results, panels. `now` is the frame's GUI time.
FrameOutcome app_update(App& app, double now);

}  // namespace qf
