// The application icon: two built-in vector drawings rasterised at any size.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/error.h"

namespace qf {

// Square RGBA pixels, 4 bytes per pixel (red, green, blue, alpha), rows top to bottom.
struct IconImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

// The largest edge the rasteriser can draw (cairo's image surface limit).
inline constexpr std::uint32_t MAX_APP_ICON_SIZE = 32767;

// Renders the icon at `size` x `size` pixels with premultiplied alpha: the small drawing up to
// 64 pixels, the large one from 65. `size` must be 1 .. MAX_APP_ICON_SIZE (anything else ends the
// program); a buffer that cannot be allocated or drawn is an error.
Result<IconImage> render_app_icon(std::uint32_t size);

// Converts premultiplied RGBA pixels to straight alpha in place, as the window icon and PNG files
// need them: opaque pixels stay as they are, fully transparent ones become all zero, every other
// colour channel becomes c / (a / 255) + 0.5, clamped to 0..255 and truncated.
void to_straight_alpha(std::span<std::uint8_t> rgba);

}  // namespace qf
