// The toolbar's icons drawn in a process of their own: the vector renderer's libraries, once
// loaded, stay for the life of a process (about 11 MB resident), so the window has a short-lived
// copy of the program ("--toolbar-icons PIXELS...") draw every icon at the sizes and print the pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ui/svg_image.h"

namespace qf {

// Runs "--toolbar-icons PIXELS..." (`args` without the program name): prints every toolbar
// icon at each PIXELS x PIXELS, the sizes in the order given and each size's icons in the order
// of ToolbarIcon, as straight-alpha RGBA bytes one after the other. Returns the exit status: 1,
// with nothing printed, when a size is not 1 .. 1024, there are none or more than
// MAX_TOOLBAR_ICON_SIZES, or a drawing fails.
int run_toolbar_icons_mode(const std::vector<std::string>& args);

// Runs this program's "--toolbar-icons" mode for `sizes` and reads its pixels, in the order of
// draw_set; an empty list when it fails. Blocks until that process ends: call it from a worker.
std::vector<RgbaImage> draw_toolbar_icons_elsewhere(std::span<const std::uint32_t> sizes);

inline constexpr std::uint32_t MAX_TOOLBAR_ICON_PIXELS = 1024;
inline constexpr std::size_t MAX_TOOLBAR_ICON_SIZES = 16;

}  // namespace qf
