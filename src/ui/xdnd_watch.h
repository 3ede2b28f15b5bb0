// Drags from other programs over the window. SDL delivers what is dropped (SDL_DROPBEGIN, one
// SDL_DROPFILE per path, SDL_DROPCOMPLETE) but says nothing while something only hovers; on X11
// (and XWayland) the drag-and-drop protocol's enter, position and leave messages reach the
// window as client messages, which SDL hands on as window-manager events once those are
// enabled. With SDL on Wayland itself there are none: the hint then shows only while a drop is
// being delivered.
#pragma once

#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace qf {

struct XdndWatch {
    // The X11 side, set by start_xdnd_watch; zero when the window is not an X11 window.
    void* display = nullptr;
    unsigned long window = 0;
    unsigned long enter = 0, position = 0, leave = 0, drop = 0;

    bool hovering = false;  // something is dragged over the window (or its drop is being delivered)
    float x = 0, y = 0;     // the pointer, in window pixels, at the last position message
    std::vector<std::string> dropped;  // paths of the drops delivered since the last take
};

// Enables SDL's window-manager events and learns the protocol's message names on SDL's own
// X display. Returns false when the window is not on X11; drops are still collected then.
bool start_xdnd_watch(XdndWatch& watch, SDL_Window* window);

// Feeds one SDL event to the watch; every event of the loop may go through it. Returns whether
// the watch changed (hover began or ended, the pointer moved, a path was dropped): only then
// does the event need a frame. With window-manager events enabled SDL passes on every X event;
// the ones that return false here ask for nothing.
bool xdnd_watch_event(XdndWatch& watch, const SDL_Event& event);

// The paths dropped since the last call, in drop order (SDL has already decoded the URIs).
std::vector<std::string> take_dropped_paths(XdndWatch& watch);

}  // namespace qf
