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

// The window's minimum size in pixels: what the layout needs in points at the scale drawn at
// (the display's and the interface size's together), yet never more than three quarters of the
// desktop's free area (when known), so that a dense screen still lets the window be made smaller
// than the screen; the layout wraps its rows and bounds its lists to fit.
ScreenArea minimum_window_size(float min_width, float min_height, float pixels_per_point, const ScreenArea* usable);

}  // namespace qf
