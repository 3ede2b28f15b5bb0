/*
 * Converts between premultiplied colours and ImGui's packed straight-alpha ones, computing in
 * double and rounding back to bytes.
 */
#include "ui/color32.h"

#include <algorithm>
#include <cmath>

namespace qf {
namespace {

// Clamps before the cast, which cuts off the fraction; callers add 0.5 to round.
std::uint8_t clamp_byte(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }

std::uint8_t round_byte(double v) { return clamp_byte(std::floor(v + 0.5)); }

}  // namespace

Color32 from_straight(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    const double k = a / 255.0;
    return {round_byte(r * k), round_byte(g * k), round_byte(b * k), a};
}

Color32 at_factor(Color32 c, float f) {
    const double k = f;
    return {round_byte(c.r * k), round_byte(c.g * k), round_byte(c.b * k), round_byte(c.a * k)};
}

std::uint32_t to_imgui(Color32 c) {
    std::uint32_t r = c.r, g = c.g, b = c.b;
    if (c.a != 255) {
        // Handled apart, as the division below would be by zero.
        if (c.a == 0) {
            r = g = b = 0;
        } else {
            const double k = c.a / 255.0;
            // Straight 100 at alpha 128 is stored as 50; 50 / 0.502 + 0.5 is about 100.1, which
            // gives 100 again.
            r = clamp_byte(c.r / k + 0.5);
            g = clamp_byte(c.g / k + 0.5);
            b = clamp_byte(c.b / k + 0.5);
        }
    }
    return r | (g << 8) | (b << 16) | (std::uint32_t{c.a} << 24);
}

Color32 from_imgui(std::uint32_t packed) {
    return from_straight(packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF, packed >> 24);
}

}  // namespace qf
