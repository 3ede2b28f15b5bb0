// The toolbar's icons drawn in a process of their own: the vector renderer's libraries, once
// loaded, stay for the life of a process (about 11 MB resident), so the window has a short-lived
// copy of the program ("--toolbar-icons PIXELS") draw every icon at a size and print the pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/svg_image.h"

namespace qf {

// Runs "--toolbar-icons PIXELS" (`args` without the program name): prints every toolbar icon
// at PIXELS x PIXELS, in the order of ToolbarIcon, as straight-alpha RGBA bytes one after the
// other. Returns the exit status: 1, with nothing printed, when the size is not 1 .. 1024 or a
// drawing fails.
int run_toolbar_icons_mode(const std::vector<std::string>& args);

// Runs this program's "--toolbar-icons" mode and reads its pixels; an empty list when it fails.
// Blocks until that process ends: call it from a worker.
std::vector<RgbaImage> draw_toolbar_icons_elsewhere(std::uint32_t pixels);

inline constexpr std::uint32_t MAX_TOOLBAR_ICON_PIXELS = 1024;

}  // namespace qf
