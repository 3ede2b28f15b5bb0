#include "app/theme_choice.h"

#include "platform/desktop_theme.h"

namespace qf {

const ThemeColors& theme_colors(Theme theme, bool system_light) {
    static const ThemeColors dark = dark_theme();
    static const ThemeColors light = light_theme();
    const bool is_light = theme == Theme::Light || (theme == Theme::System && system_light);
    return is_light ? light : dark;
}

bool read_system_theme_light() { return system_theme_is_light(read_desktop_color_scheme()); }

}  // namespace qf
