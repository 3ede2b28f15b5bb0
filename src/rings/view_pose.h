// The visible part of the chart and its zoom animation, evaluated anew from the clock each
// frame.
#pragma once

namespace qf {

struct ViewPose {
    double start = 0.0;  // range of the full circle shown as the whole chart
    double end = 1.0;
    double depth = 0.0;     // ancestors of the centred node
    float color_pos = 0.0f;  // palette coordinate of the view, in [0, 1]
    friend bool operator==(const ViewPose&, const ViewPose&) = default;
};

struct ViewTransition {
    ViewPose from;
    ViewPose to;
    double start_time = 0.0;  // GUI clock, seconds
    double duration = 0.0;    // seconds; 0 or less (or NaN): the view is at `to`
};

struct AnimatedPose {
    ViewPose pose;
    bool running = false;
};

// Cubic in-out: 4t^3 below one half, 1 - (2 - 2t)^3 / 2 above.
double ease_in_out_cubic(double t);

// x modulo 1, made non-negative.
float wrap_unit(float x);

// The pose shown at `now`, and whether the transition still moves.
AnimatedPose animate_view(const ViewTransition& transition, double now, bool cyclic);

// A transition standing still at `pose`.
ViewTransition still_transition(const ViewPose& pose);

}  // namespace qf
