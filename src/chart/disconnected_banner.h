// The amber notice above a scan whose disk went away.
#pragma once

#include <string_view>

#include "ui/color32.h"

namespace qf {

struct UiState;

inline constexpr Color32 WARNING_AMBER = rgb(220, 140, 40);

// The warning sign, "disconnected.title" with the disk's name, the rescan button and
// "disconnected.body". True when the rescan button was clicked.
bool disconnected_banner(const UiState& ui, std::string_view disk_name);

}  // namespace qf
