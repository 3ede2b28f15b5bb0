/*
 * Computes a flag's position from three stored values, the start position, the start time and the
 * target, instead of stepping it each frame, so the frame rate does not change the speed. The
 * first call for an id stores the resting state, and a changed value starts a new glide.
 */
#include "ui/animated_flag.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace qf {

FlagPosition animate_flag(unsigned id, bool value) {
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID seen_key = ImHashStr("flag-seen", 0, id);
    const ImGuiID target_key = ImHashStr("flag-target", 0, id);
    const ImGuiID from_key = ImHashStr("flag-from", 0, id);
    const ImGuiID start_key = ImHashStr("flag-start", 0, id);
    const float now = static_cast<float>(ImGui::GetTime());
    const float target = value ? 1.0f : 0.0f;

    // The duration shrinks with the distance: turning back from 0.25 to 0 takes a quarter of the
    // full 1/12 second, about 0.02 seconds.
    auto position_at = [&](float at) {
        const float from = storage->GetFloat(from_key);
        const float to = storage->GetInt(target_key) ? 1.0f : 0.0f;
        const float span = std::fabs(to - from) * FLAG_ANIMATION_SECS;
        if (span <= 0) return to;
        const float progress = std::clamp((at - storage->GetFloat(start_key)) / span, 0.0f, 1.0f);
        return from + (to - from) * progress;
    };

    if (!storage->GetBool(seen_key)) {
        storage->SetBool(seen_key, true);
        storage->SetInt(target_key, value);
        storage->SetFloat(from_key, target);
        storage->SetFloat(start_key, now);
    } else if ((storage->GetInt(target_key) != 0) != value) {
        // A flip during a glide turns back from where the knob is now.
        const float here = position_at(now);
        // The position above had to be read first, since position_at uses the values overwritten
        // here.
        storage->SetInt(target_key, value);
        storage->SetFloat(from_key, here);
        storage->SetFloat(start_key, now);
    }
    const float t = position_at(now);
    return FlagPosition{t, t != target};
}

float ease_out_cubic(float x) {
    const float d = x - 1.0f;
    return 1.0f + d * d * d;
}

}  // namespace qf
