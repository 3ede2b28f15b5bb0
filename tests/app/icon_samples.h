// Where the icon's drawings put their colours, for tests that look at rendered pixels.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace qf::test {

// Not the screenshots' Rgb (virtual_screen.h): both go into one test program.
struct IconRgb {
    std::uint8_t r, g, b;
};

inline constexpr IconRgb ICON_RED{0xFF, 0x4D, 0x5A};
inline constexpr IconRgb ICON_AMBER{0xFF, 0xB7, 0x03};
inline constexpr IconRgb ICON_GREEN{0x06, 0xD6, 0xA0};
inline constexpr IconRgb ICON_BLUE{0x3A, 0x86, 0xFF};
inline constexpr IconRgb ICON_PURPLE{0x83, 0x38, 0xEC};

// A point in the large drawing's coordinates (0..128) and what covers it. `opacity` 0 means
// nothing is drawn there.
struct IconSample {
    const char* what;
    double x, y;
    IconRgb colour;
    double opacity;
    bool large_only;  // one of the pixel squares, which the small drawing leaves out
};

// Points well inside their shapes, so anti-aliasing never reaches them at 64 pixels and more.
inline const std::vector<IconSample> ICON_SAMPLES = {
    {"red segment", 55.0, 36.1, ICON_RED, 1.0, false},
    {"amber segment", 86.7, 88.3, ICON_AMBER, 1.0, false},
    {"green segment", 49.2, 102.8, ICON_GREEN, 1.0, false},
    {"blue segment near the outer edge", 14.0, 70.0, ICON_BLUE, 1.0, false},
    {"purple segment", 36.1, 44.0, ICON_PURPLE, 1.0, false},
    {"hole in the middle", 58.0, 70.0, {0, 0, 0}, 0.0, false},
    {"notch cut out of the red segment", 91.3, 47.7, {0, 0, 0}, 0.0, false},
    {"outside the ring, top left", 8.0, 20.0, {0, 0, 0}, 0.0, false},
    {"outside the ring, bottom right", 108.0, 120.0, {0, 0, 0}, 0.0, false},
    {"square over the notch", 72.5, 27.5, ICON_RED, 0.88, true},
    {"faint square cut by the right edge", 126.8, 57.5, ICON_RED, 0.12, true},
};

// The pixel that shows drawing point (x, y) at `size` pixels, for the drawing that size uses:
// the small one (view box 7 19 102 102) up to 64 pixels, the large one (0 0 128 128) above.
// None when the point lies outside that drawing's view box.
inline std::optional<std::pair<std::uint32_t, std::uint32_t>> icon_pixel(double x, double y, std::uint32_t size) {
    const bool small = size <= 64;
    const double left = small ? 7.0 : 0.0, top = small ? 19.0 : 0.0, edge = small ? 102.0 : 128.0;
    const double px = std::floor((x - left) * size / edge), py = std::floor((y - top) * size / edge);
    if (px < 0 || py < 0 || px >= size || py >= size) return std::nullopt;
    return std::pair{static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py)};
}

}  // namespace qf::test
