/*
 * Eases a transition between two poses by the clock, holding no state, so the same time gives the
 * same pose.
 */
#include "rings/view_pose.h"

#include <algorithm>
#include <cmath>

namespace qf {

// Slow at both ends: 0.25 gives 0.0625 and 0.75 gives 0.9375.
double ease_in_out_cubic(double t) {
    if (t < 0.5) return 4.0 * t * t * t;
    const double u = 2.0 - 2.0 * t;
    return 1.0 - u * u * u / 2.0;
}

float wrap_unit(float x) {
    float r = std::fmod(x, 1.0f);
    // A tiny negative remainder plus 1 can round to exactly 1, which the last line turns into 0.
    if (r < 0.0f) r += 1.0f;
    return r >= 1.0f ? 0.0f : r;
}

AnimatedPose animate_view(const ViewTransition& tr, double now, bool cyclic) {
    if (!(tr.duration > 0.0) || !std::isfinite(tr.duration)) return {tr.to, false};
    double t = (now - tr.start_time) / tr.duration;
    // A clock that is not a number shows the target rather than a blank chart.
    if (std::isnan(t)) t = 1.0;
    t = std::clamp(t, 0.0, 1.0);
    const double e = ease_in_out_cubic(t);
    ViewPose p;
    p.start = tr.from.start + (tr.to.start - tr.from.start) * e;
    p.end = tr.from.end + (tr.to.end - tr.from.end) * e;
    p.depth = tr.from.depth + (tr.to.depth - tr.from.depth) * e;
    const auto ef = static_cast<float>(e);
    // A root pose has no hue of its own, so a zoom from or to it keeps the other end's colour
    // throughout.
    if (tr.from.depth <= 0.0) {
        p.color_pos = tr.to.color_pos;
    } else if (tr.to.depth <= 0.0) {
        p.color_pos = tr.from.color_pos;
    } else {
        float d = tr.to.color_pos - tr.from.color_pos;
        // The shorter way round the circle: from 0.9 to 0.1, d goes from -0.8 to 0.2 and the
        // colour passes through 1.
        if (cyclic) {
            if (d > 0.5f) d -= 1.0f;
            else if (d < -0.5f) d += 1.0f;
            float r = std::fmod(tr.from.color_pos + ef * d, 1.0f);
            if (r < 0.0f) r += 1.0f;
            p.color_pos = r;
        } else {
            p.color_pos = std::clamp(tr.from.color_pos + d * ef, 0.0f, 1.0f);
        }
    }
    return {p, t < 1.0};
}

ViewTransition still_transition(const ViewPose& pose) { return {pose, pose, 0.0, 0.0}; }

}  // namespace qf
