// The rise of the selected chart segment and the sinking of segments that lost the
// selection, as values of the GUI clock; and the chart's grow-in after a reset.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace qf {

struct RaiseAnim {
    double start_time = 0.0;
    double duration = 0.0;
    std::uint32_t node = 0;
    float from = 0.0f;
    float target = 0.0f;  // 0 or 1
};

// Ease-out cubic from `from` to `target`; `target` when the duration is 0 or less.
float raise_value(const RaiseAnim& anim, double now);

bool raise_moving(const RaiseAnim& anim, double now);

struct RaiseFrame {
    std::vector<std::pair<std::uint32_t, float>> raised;  // nodes with a raise above 0.0001
    bool moving = false;
};

// Retargets the records to the chart selection (1 for it, 0 for every other node), drops
// the ones that have settled at 0 and returns this frame's raised list. `anim_secs` is the
// stored setting; a NaN, infinite or non-positive one raises at once.
RaiseFrame step_raise_anims(std::vector<RaiseAnim>& anims, std::optional<std::uint32_t> selection, double now,
                            float anim_secs);

// How far the chart has unfolded 0.9 s after `reset_time`: 1 - (1 - t)^3.
float intro_progress(double now, double reset_time);

// The grow-in counts as finished from this progress on.
inline constexpr float INTRO_DONE = 0.99999997f;

}  // namespace qf
