// The desktop's resources (Xft.dpi among them) live in a property of the X root window; a
// settings daemon changes it when the user picks another scale. The window follows it.
#pragma once

union SDL_Event;
struct SDL_Window;

namespace qf {

// Asks the X server to report changes of the root window's properties to this window's
// connection (they arrive as SDL window-manager events, which the drag watch enables). False
// when the window is not on X11.
bool watch_root_resources(SDL_Window* window);

// Whether `event` says the root window's resource property changed.
bool root_resources_changed(const SDL_Event& event);

}  // namespace qf
