// Vector drawings rasterised to pixels with librsvg and cairo, at any size.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/error.h"

namespace qf {

// RGBA pixels, 4 bytes per pixel (red, green, blue, alpha), rows top to bottom.
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

// The largest edge the rasteriser can draw (cairo's image surface limit).
inline constexpr std::uint32_t MAX_SVG_IMAGE_SIZE = 32767;

// Renders the SVG document `svg` stretched over `width` x `height` pixels (1 .. the limit),
// with premultiplied alpha. A document that does not parse, or a buffer that cannot be
// allocated or drawn, is an error.
Result<RgbaImage> render_svg(std::span<const std::uint8_t> svg, std::uint32_t width, std::uint32_t height);

// Converts premultiplied RGBA pixels to straight alpha in place, as the window icon and PNG files
// need them: opaque pixels stay as they are, fully transparent ones become all zero, every other
// colour channel becomes c / (a / 255) + 0.5, clamped to 0..255 and truncated.
void to_straight_alpha(std::span<std::uint8_t> rgba);

}  // namespace qf
