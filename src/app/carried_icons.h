// The icon's PNG files at the common sizes, made when the program is built and carried inside
// it: "--render-icon" at those sizes writes them without loading the vector renderer and the
// libraries behind it, which take many times longer to load than the whole write.
// The carried bytes are what the renderer writes at that size (the build runs it).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace qf {

// The sizes the build makes: the usual icon and toolbar sizes, and the mode's default.
inline constexpr std::uint32_t CARRIED_ICON_SIZES[] = {16, 22, 24, 32, 48, 64, 96, 128, 256, 512};

// The carried form: a count, one (size, offset, length) record per file, then the files, every
// number 32-bit little-endian.
std::vector<std::uint8_t> pack_carried_icons(const std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>& pngs);

// The PNG file of `size` in `carried`, or none when that size is not carried (or `carried` is
// not of the form above).
std::optional<std::span<const std::uint8_t>> find_carried_icon(std::span<const std::uint8_t> carried, std::uint32_t size);

}  // namespace qf
