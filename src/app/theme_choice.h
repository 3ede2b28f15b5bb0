// Which colour record a theme setting shows. "System" follows the desktop's light or dark
// preference, read once when the setting becomes System (reading it can take up to 2 s).
#pragma once

#include "settings/settings_enums.h"
#include "ui/theme.h"

namespace qf {

// The colours of `theme`; System is light only when the desktop prefers light.
const ThemeColors& theme_colors(Theme theme, bool system_light);

// Asks the desktop now whether it prefers light. Blocks for up to about 2 s.
bool read_system_theme_light();

}  // namespace qf
