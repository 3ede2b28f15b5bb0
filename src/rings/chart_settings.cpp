/*
 * Bounds stored settings before the chart uses them; raise_duration goes through
 * effective_anim_secs, so a value that turns the zoom off turns the raise off too.
 */
#include "rings/chart_settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qf {

double effective_anim_secs(float anim_secs) {
    if (!std::isfinite(anim_secs) || anim_secs <= 0.0f) return 0.0;
    return static_cast<double>(anim_secs);
}

std::uint32_t effective_rings(std::uint32_t rings) { return std::clamp(rings, MIN_RINGS, MAX_RINGS); }

std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
    // The subtraction can't wrap, whereas testing a + b could: with a 3 below the maximum, b = 5
    // exceeds the room and gives the maximum.
    const std::uint32_t room = std::numeric_limits<std::uint32_t>::max() - a;
    return b > room ? std::numeric_limits<std::uint32_t>::max() : a + b;
}

double raise_duration(float anim_secs) {
    const double secs = effective_anim_secs(anim_secs);
    if (secs <= 0.0) return 0.0;
    // 0.5 s gives 0.175 s; 0.2 s gives 0.07, lifted to 0.14; 1 s gives 0.35, cut to 0.24.
    return std::clamp(secs * 0.35, 0.14, 0.24);
}

bool is_cyclic(Palette palette) {
    return palette == Palette::Rainbow || palette == Palette::Pastel || palette == Palette::Vivid;
}

}  // namespace qf
