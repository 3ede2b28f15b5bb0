// The chart's reading of stored settings. Any stored value is accepted on load, so the
// chart bounds what it uses here instead of trusting the file.
#pragma once

#include <cstdint>

#include "settings/settings_enums.h"

namespace qf {

// The range of the "rings shown" slider; a stored count outside it is drawn clamped.
inline constexpr std::uint32_t MIN_RINGS = 1;
inline constexpr std::uint32_t MAX_RINGS = 10;

// The zoom duration in seconds: a NaN, infinite or non-positive setting means no animation.
double effective_anim_secs(float anim_secs);

// The ring count the chart lays out and paints; the stored value is left alone.
std::uint32_t effective_rings(std::uint32_t rings);

// a + b, stopping at the largest u32 instead of wrapping.
std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b);

// How long the selected segment takes to rise or sink: 0.35 of the zoom time within
// [0.14, 0.24] s, or 0 when animations are off.
double raise_duration(float anim_secs);

// Rainbow, Pastel and Vivid wrap around the colour circle; the other palettes are gradients.
bool is_cyclic(Palette palette);

}  // namespace qf
