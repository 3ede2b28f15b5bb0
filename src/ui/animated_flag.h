// A flag's position in [0, 1] gliding over a short time when the flag flips, kept per widget
// id in the current ImGui window's state storage and read from ImGui's clock, so every frame
// evaluates it anew from where and when the last change started.
#pragma once

namespace qf {

// Seconds a full glide from 0 to 1 takes.
inline constexpr float FLAG_ANIMATION_SECS = 1.0f / 12.0f;

struct FlagPosition {
    float t = 0;             // linear position, 0 = off, 1 = on
    bool moving = false;     // not yet at the flag's value
};

// The position for widget `id` with the flag `value` at ImGui's current time. A flag seen for
// the first time starts at its value.
FlagPosition animate_flag(unsigned id, bool value);

// The cubic ease-out 1 + (x - 1)^3.
float ease_out_cubic(float x);

}  // namespace qf
