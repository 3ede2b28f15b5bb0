/*
 * Animates segment raises as records that each hold a start time, a duration and two end values,
 * so any moment can be computed from the clock alone. step_raise_anims is the step that changes
 * the records, and it reads them back through raise_value and raise_moving.
 */
#include "rings/raise_anim.h"

#include <algorithm>
#include <cmath>

#include "rings/chart_settings.h"

namespace qf {

float raise_value(const RaiseAnim& a, double now) {
    if (!(a.duration > 0.0)) return a.target;
    double t = (now - a.start_time) / a.duration;
    t = std::isnan(t) ? 1.0 : std::clamp(t, 0.0, 1.0);
    const double u = 1.0 - t;
    // The cubic covers most of the way early: halfway through the time it stands at 0.875.
    return a.from + static_cast<float>(1.0 - u * u * u) * (a.target - a.from);
}

bool raise_moving(const RaiseAnim& a, double now) { return a.duration > 0.0 && now < a.start_time + a.duration; }

RaiseFrame step_raise_anims(std::vector<RaiseAnim>& anims, std::optional<std::uint32_t> selection, double now,
                            float anim_secs) {
    const double dur = raise_duration(anim_secs);
    const auto retarget = [&](RaiseAnim& a, float target) {
        // The present height must be read before the other fields change; starting from it keeps a
        // segment reversed in mid-flight from jumping.
        a.from = raise_value(a, now);
        a.target = target;
        a.start_time = now;
        a.duration = dur;
    };
    if (!selection) {
        for (RaiseAnim& a : anims)
            if (std::fabs(a.target) > 0.0001f) retarget(a, 0.0f);
    } else {
        bool found = false;
        for (RaiseAnim& a : anims) {
            const float target = a.node == *selection ? 1.0f : 0.0f;
            found = found || a.node == *selection;
            if (std::fabs(a.target - target) > 0.0001f) retarget(a, target);
        }
        if (!found) anims.push_back({now, dur, *selection, 0.0f, 1.0f});
    }
    // With a duration of 0 a deselected record is not moving, so it goes in the same call.
    std::erase_if(anims, [&](const RaiseAnim& a) { return !(a.target > 0.0f) && !raise_moving(a, now); });
    RaiseFrame frame;
    for (const RaiseAnim& a : anims) {
        const float v = raise_value(a, now);
        if (v > 0.0001f) frame.raised.emplace_back(a.node, v);
        frame.moving = frame.moving || raise_moving(a, now);
    }
    return frame;
}

float intro_progress(double now, double reset_time) {
    double t = (now - reset_time) / 0.9;
    t = std::isnan(t) ? 1.0 : std::clamp(t, 0.0, 1.0);
    const double u = 1.0 - t;
    return static_cast<float>(1.0 - u * u * u);
}

}  // namespace qf
