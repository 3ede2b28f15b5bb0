/*
 * Turns sizes in points into whole pixels, then caps them by the desktop's free area. fit_window
 * takes its minimum from minimum_window_size, so the opening window and later changes of scale
 * follow one rule. A null or empty area leaves the scaled sizes uncapped and the position at 0, 0.
 */
#include "ui/window_fit.h"

#include <algorithm>
#include <cmath>

namespace qf {

WindowPlacement fit_window(float width, float height, float min_width, float min_height, float scale,
                           const ScreenArea* usable) {
    const auto px = [&](float points) { return static_cast<int>(std::lround(points * scale)); };
    WindowPlacement p;
    p.frame.w = px(width);
    p.frame.h = px(height);
    const ScreenArea least = minimum_window_size(min_width, min_height, scale, usable);
    p.min_w = least.w;
    p.min_h = least.h;
    if (!usable || usable->w <= 0 || usable->h <= 0) return p;
    p.frame.w = std::min(p.frame.w, usable->w);
    p.frame.h = std::min(p.frame.h, usable->h);
    // The minimum gives way to the opening size: 400 wide with a minimum of 600 opens at 400 with
    // a minimum of 400.
    p.min_w = std::min(p.min_w, p.frame.w);
    p.min_h = std::min(p.min_h, p.frame.h);
    p.frame.x = usable->x + (usable->w - p.frame.w) / 2;
    p.frame.y = usable->y + (usable->h - p.frame.h) / 2;
    return p;
}

ScreenArea minimum_window_size(float min_width, float min_height, float pixels_per_point, const ScreenArea* usable) {
    ScreenArea least;
    least.w = static_cast<int>(std::lround(min_width * pixels_per_point));
    least.h = static_cast<int>(std::lround(min_height * pixels_per_point));
    if (!usable || usable->w <= 0 || usable->h <= 0) return least;
    // A minimum as large as the screen would leave the window no size but the screen's.
    least.w = std::min(least.w, usable->w * 3 / 4);
    least.h = std::min(least.h, usable->h * 3 / 4);
    return least;
}

}  // namespace qf
