// PNG encoding of icon pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "app/icon.h"
#include "platform/error.h"

namespace qf {

// Encodes straight-alpha RGBA pixels as a PNG file's bytes: 8 bits per channel, colour type
// RGBA, not interlaced.
Result<std::vector<std::uint8_t>> encode_icon_png(const IconImage& straight);

}  // namespace qf
