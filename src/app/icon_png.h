// PNG encoding and decoding of icon pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/icon.h"
#include "platform/error.h"

namespace qf {

// Encodes straight-alpha RGBA pixels as a PNG file's bytes: 8 bits per channel, colour type
// RGBA, not interlaced.
Result<std::vector<std::uint8_t>> encode_icon_png(const IconImage& straight);

// Decodes a PNG file's bytes to straight-alpha RGBA pixels, 8 bits per channel, whatever
// the file's own format; nothing when the bytes are not a readable PNG.
std::optional<IconImage> decode_icon_png(std::span<const std::uint8_t> file);

}  // namespace qf
