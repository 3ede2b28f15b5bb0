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
    p.min_w = px(min_width);
    p.min_h = px(min_height);
    if (!usable || usable->w <= 0 || usable->h <= 0) return p;
    p.frame.w = std::min(p.frame.w, usable->w);
    p.frame.h = std::min(p.frame.h, usable->h);
    // A minimum larger than the screen would push the window off it again.
    p.min_w = std::min(p.min_w, p.frame.w);
    p.min_h = std::min(p.min_h, p.frame.h);
    p.frame.x = usable->x + (usable->w - p.frame.w) / 2;
    p.frame.y = usable->y + (usable->h - p.frame.h) / 2;
    return p;
}

}  // namespace qf
