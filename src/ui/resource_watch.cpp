/*
 * Selects property changes on the X root window over SDL's own connection, then picks the resource
 * changes out of SDL's event stream.
 */
#include "ui/resource_watch.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>

namespace qf {

bool watch_root_resources(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL checks this version to learn the struct's layout; the query fails without it.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    const Window root = DefaultRootWindow(display);
    // Added to whatever this connection already asks of the root window.
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, root, &attributes)) return false;
    // XSelectInput replaces this client's whole mask, so leaving out your_event_mask would drop
    // its earlier selections.
    XSelectInput(display, root, attributes.your_event_mask | PropertyChangeMask);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return true;
}

bool root_resources_changed(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT) return false;
    const SDL_SysWMmsg* msg = event.syswm.msg;
    if (!msg || msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = msg->msg.x11.event;
    // Other root properties send PropertyNotify too, hence the atom test.
    return x.type == PropertyNotify && x.xproperty.atom == XA_RESOURCE_MANAGER &&
           x.xproperty.window == DefaultRootWindow(x.xproperty.display);
}

}  // namespace qf
