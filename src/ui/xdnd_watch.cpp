/*
 * Follows drags and drops by folding two event streams, SDL's drop events and X11 client messages,
 * into one XdndWatch. start_xdnd_watch has to run before client messages can be told apart, since
 * it stores the display, window and atoms they are matched against. Paths then gather in the watch
 * until take_dropped_paths empties it.
 */
#include "ui/xdnd_watch.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace qf {

bool start_xdnd_watch(XdndWatch& watch, SDL_Window* window) {
    // Enabled before the X11 check, so an early return below still leaves the drop events on.
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    SDL_EventState(SDL_DROPBEGIN, SDL_ENABLE);
    SDL_EventState(SDL_DROPCOMPLETE, SDL_ENABLE);
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads the version from the struct and fails if it is not filled in.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    watch.display = display;
    watch.window = info.info.x11.window;
    // False makes the server create a name it does not have yet, so the atom is valid even before
    // any program has dragged.
    watch.enter = XInternAtom(display, "XdndEnter", False);
    watch.position = XInternAtom(display, "XdndPosition", False);
    watch.leave = XInternAtom(display, "XdndLeave", False);
    watch.drop = XInternAtom(display, "XdndDrop", False);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return true;
}

namespace {

// Reports a flip alone: setting the same state twice returns false the second time.
bool set_hovering(XdndWatch& watch, bool hovering) {
    const bool changed = watch.hovering != hovering;
    watch.hovering = hovering;
    return changed;
}

}  // namespace

bool xdnd_watch_event(XdndWatch& watch, const SDL_Event& event) {
    switch (event.type) {
    case SDL_DROPBEGIN:
        return set_hovering(watch, true);
    case SDL_DROPFILE:
        if (!event.drop.file) return false;
        watch.dropped.emplace_back(event.drop.file);
        // SDL leaves the string to whoever takes the event; emplace_back has copied it by now.
        SDL_free(event.drop.file);
        return true;
    case SDL_DROPCOMPLETE:
        return set_hovering(watch, false);
    case SDL_DROPTEXT:
        // Dropped text is no folder: the event's copy is ours to free all the same.
        SDL_free(event.drop.file);
        return false;
    case SDL_SYSWMEVENT:
        break;
    default:
        return false;
    }
    const SDL_SysWMmsg* msg = event.syswm.msg;
    if (!watch.display || !msg || msg->subsystem != SDL_SYSWM_X11) return false;
    // The X event is valid only until the next poll: everything is read here.
    const XEvent& x = msg->msg.x11.event;
    if (x.type != ClientMessage || x.xclient.window != watch.window) return false;
    const Atom type = x.xclient.message_type;
    if (type == watch.enter) return set_hovering(watch, true);
    if (type == watch.position) {
        watch.hovering = true;
        // The pointer's root position: x in the high 16 bits, y in the low.
        const auto packed = static_cast<unsigned long>(x.xclient.data.l[2]);
        // For example, 0x01900064 gives x = 0x0190 = 400 and y = 0x0064 = 100.
        const int root_x = static_cast<int>((packed >> 16) & 0xFFFF);
        const int root_y = static_cast<int>(packed & 0xFFFF);
        auto* display = static_cast<Display*>(watch.display);
        int wx = 0, wy = 0;
        Window child = 0;
        bool changed = set_hovering(watch, true);
        // The message counts from the root window's corner, the watch from our own window's. When
        // the translation fails, the last position stays.
        if (XTranslateCoordinates(display, DefaultRootWindow(display), watch.window, root_x, root_y, &wx, &wy,
                                  &child)) {
            changed = changed || watch.x != static_cast<float>(wx) || watch.y != static_cast<float>(wy);
            watch.x = static_cast<float>(wx);
            watch.y = static_cast<float>(wy);
        }
        return changed;
    }
    // After a drop SDL fetches the items; they arrive as drop events.
    if (type == watch.leave || type == watch.drop) return set_hovering(watch, false);
    return false;
}

std::vector<std::string> take_dropped_paths(XdndWatch& watch) {
    std::vector<std::string> paths;
    // The swap leaves the watch's list empty, so each path is handed out once.
    paths.swap(watch.dropped);
    return paths;
}

}  // namespace qf
