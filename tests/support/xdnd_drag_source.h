// The dragging program's part of the X11 drag-and-drop protocol, for tests: its own
// connection, an unmapped source window, the enter, position, leave and drop messages, and
// the answer to the target's request for the dropped items. Include it after every other
// header: X11's macros (None, Bool, Status) break many.
#pragma once

#include <X11/Xlib.h>

#include <time.h>

#include <string>
#include <utility>

namespace qf::test {

// The dragging program: its own connection, an unmapped source window, and the messages.
struct DragSource {
    Display* display = nullptr;
    Window source = 0;
    Window target = 0;
    Atom enter, position, leave, drop, selection, uri_list, status, finished;

    // On the display named `display_name`, or DISPLAY's when none is given.
    explicit DragSource(Window target_window, const char* display_name = nullptr) : target(target_window) {
        display = XOpenDisplay(display_name);
        if (!display) return;
        source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        enter = XInternAtom(display, "XdndEnter", False);
        position = XInternAtom(display, "XdndPosition", False);
        leave = XInternAtom(display, "XdndLeave", False);
        drop = XInternAtom(display, "XdndDrop", False);
        selection = XInternAtom(display, "XdndSelection", False);
        uri_list = XInternAtom(display, "text/uri-list", False);
        status = XInternAtom(display, "XdndStatus", False);
        finished = XInternAtom(display, "XdndFinished", False);
        XSync(display, False);
    }
    ~DragSource() {
        if (display) XCloseDisplay(display);
    }

    void send(Atom type, long l1, long l2, long l3, long l4) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.display = display;
        e.xclient.window = target;
        e.xclient.message_type = type;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(source);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        XSendEvent(display, target, False, NoEventMask, &e);
        XFlush(display);
    }
    void send_enter() { send(enter, 5L << 24, static_cast<long>(uri_list), 0, 0); }
    void send_position(int root_x, int root_y) {
        send(position, 0, (static_cast<long>(root_x) << 16) | root_y, CurrentTime,
             static_cast<long>(XInternAtom(display, "XdndActionCopy", False)));
    }

    // The target's position on the root window.
    std::pair<int, int> target_origin() {
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(display, target, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        return {x, y};
    }

    // The whole drop of `uris` (a text/uri-list, each line ending in CR LF) at (root_x, root_y)
    // on the root window: enter, position, drop, then the answer to the target's request for
    // the items; true once the target said it has finished with them (within 12 s).
    bool drop_uris(const std::string& uris, int root_x, int root_y) {
        XSetSelectionOwner(display, selection, source, CurrentTime);
        send_enter();
        send_position(root_x, root_y);
        send(drop, 0, CurrentTime, 0, 0);
        bool finished = false;
        for (int i = 0; i < 600 && !finished; ++i) {
            serve(uris, finished);
            XFlush(display);
            struct timespec pause{0, 20'000'000};
            nanosleep(&pause, nullptr);
        }
        return finished;
    }

    // Answers the target's request for the dropped items with `uris`; true once a request was
    // answered. Also notes the protocol's replies.
    bool serve(const std::string& uris, bool& finished_seen) {
        bool served = false;
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == SelectionRequest) {
                const XSelectionRequestEvent& r = e.xselectionrequest;
                XChangeProperty(display, r.requestor, r.property, r.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(uris.data()), static_cast<int>(uris.size()));
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = r.requestor;
                reply.xselection.selection = r.selection;
                reply.xselection.target = r.target;
                reply.xselection.property = r.property;
                reply.xselection.time = r.time;
                XSendEvent(display, r.requestor, False, NoEventMask, &reply);
                XFlush(display);
                served = true;
            } else if (e.type == ClientMessage && e.xclient.message_type == finished) {
                finished_seen = true;
            }
        }
        return served;
    }
};

}  // namespace qf::test
