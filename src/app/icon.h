// The application icon: two built-in vector drawings rasterised at any size.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/error.h"
#include "ui/svg_image.h"

namespace qf {

// Square RGBA pixels.
using IconImage = RgbaImage;

// The largest edge the rasteriser can draw (cairo's image surface limit).
inline constexpr std::uint32_t MAX_APP_ICON_SIZE = 32767;

// Renders the icon at `size` x `size` pixels with premultiplied alpha: the small drawing up to
// 64 pixels, the large one from 65. `size` must be 1 .. MAX_APP_ICON_SIZE (anything else ends the
// program); a buffer that cannot be allocated or drawn is an error.
Result<IconImage> render_app_icon(std::uint32_t size);

}  // namespace qf
