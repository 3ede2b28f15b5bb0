// The window's icon at 128 pixels, read from the PNG the program carries at that size (see
// carried_icons.h) instead of drawn: drawing it would load the vector renderer's libraries into
// the window's process for good.
#pragma once

#include "app/icon.h"

namespace qf {

// Straight-alpha RGBA pixels of the icon at WINDOW_ICON_SIZE: the carried file when the
// program carries one, else drawn here.
Result<IconImage> window_icon();

inline constexpr std::uint32_t WINDOW_ICON_SIZE = 128;

}  // namespace qf
