// Colours as the screens specify them: 8-bit sRGB with premultiplied alpha. They become
// Dear ImGui's straight-alpha colours at exactly one place, `to_imgui`.
#pragma once

#include <cstdint>

namespace qf {

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;  // premultiplied
    friend bool operator==(Color32, Color32) = default;
};

inline constexpr Color32 TRANSPARENT{0, 0, 0, 0};
inline constexpr Color32 WHITE{255, 255, 255, 255};
inline constexpr Color32 BLACK{0, 0, 0, 255};

// An opaque colour.
constexpr Color32 rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b, 255}; }

// Straight (unmultiplied) channels premultiplied by alpha, rounded.
Color32 from_straight(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

// The colour at a factor: every channel, alpha included, times f, rounded to the nearest
// integer and clamped to 0..255.
Color32 at_factor(Color32 c, float f);

// The colour at opacity `percent` (0..100), the same arithmetic as `at_factor`.
inline Color32 at_opacity(Color32 c, float percent) { return at_factor(c, percent / 100.0f); }

// Dear ImGui's packed straight-alpha colour (IM_COL32 layout: red in the low byte).
// A channel c of a pixel with alpha a below 255 becomes c / (a / 255) + 0.5, clamped, truncated.
std::uint32_t to_imgui(Color32 c);

// The inverse, for theme colours read back from ImGui's style.
Color32 from_imgui(std::uint32_t packed);

}  // namespace qf
