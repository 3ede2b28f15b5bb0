// Where the window first opens: its size in points at the display's scale, never larger than
// the area the desktop leaves free (panels and docks excluded), centred in that area.
#pragma once

namespace qf {

struct ScreenArea {
    int x = 0, y = 0, w = 0, h = 0;
};

struct WindowPlacement {
    ScreenArea frame;       // the window's inner area, in pixels
    int min_w = 0, min_h = 0;  // its minimum size, in pixels
};

// `usable`: the desktop's free area, or nullptr when it is not known (then the scaled sizes are
// kept and the window centred at the origin's display by the caller).
WindowPlacement fit_window(float width, float height, float min_width, float min_height, float scale,
                           const ScreenArea* usable);

}  // namespace qf
