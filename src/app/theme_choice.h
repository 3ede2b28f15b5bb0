// Which colour record a theme setting shows. "System" follows the desktop's light or dark
// preference, asked on a worker each time the setting becomes System (the desktop can take up
// to 2 s to answer); the theme on screen stays as it is until the answer arrives.
#pragma once

#include <optional>

#include "platform/channel.h"
#include "platform/repaint.h"
#include "settings/settings_enums.h"
#include "ui/theme.h"

namespace qf {

// The colours of `theme`; System is light only when the desktop prefers light.
const ThemeColors& theme_colors(Theme theme, bool system_light);

// Asks the desktop now whether it prefers light. Blocks for up to about 2 s: workers only.
bool read_system_theme_light();

// The desktop's answer for the theme "System".
struct SystemThemeQuery {
    std::optional<Receiver<bool>> pending;  // a "system-theme" worker is asking
    std::optional<bool> light;              // the answer, kept while the setting stays System
};

// Starts a worker that asks the desktop, unless one is asking already; it wakes the window
// through `repaint` once it has answered.
void ask_system_theme(SystemThemeQuery& query, const RepaintHandle& repaint);

// Takes the worker's answer when it has arrived (a worker that ends without one counts as
// "no preference": dark).
void poll_system_theme(SystemThemeQuery& query);

}  // namespace qf
