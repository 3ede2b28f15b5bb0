// The home screen's main scan button, in the header's accent styling.
#pragma once

#include <cstdint>
#include <string>

namespace qf {

struct ThemeColors;

// "home.scan" with nothing ticked; else the plural of "home.scan_disks", "home.scan_folders"
// or "home.scan_items" for the ticked total.
std::string home_scan_label(std::uint64_t disks, std::uint64_t folders);

// Draws the button at the cursor (at least 160 x 34 points, filled with the accent colour
// when something is ticked, disabled otherwise). True when it was clicked in this frame.
bool home_scan_button(std::uint64_t ticked, std::uint64_t disks, std::uint64_t folders, const ThemeColors& roles,
                      float ppp);

}  // namespace qf
