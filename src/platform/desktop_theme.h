// The desktop's light or dark preference, for the "System" theme: the freedesktop settings
// portal's org.freedesktop.appearance color-scheme, asked through `gdbus` (GLib's command-line
// D-Bus client) with a short time limit. No portal, no answer or an answer we cannot read
// all mean "no preference".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qf {

// The portal's values: 0 no preference, 1 prefers dark, 2 prefers light.
enum class ColorScheme : std::uint8_t { NoPreference, PreferDark, PreferLight };

// Seconds gdbus waits for the portal's answer.
inline constexpr int PORTAL_TIMEOUT_SECS = 2;

// The scheme in gdbus's printed answer: the portal's Read answers "(<<uint32 1>>,)" (a value
// wrapped twice), ReadOne "(<uint32 1>,)". None for any other text or value.
std::optional<ColorScheme> parse_color_scheme_reply(std::string_view reply);

// Asks the portal; blocks for at most about PORTAL_TIMEOUT_SECS. Never fails: anything that
// goes wrong is NoPreference.
ColorScheme read_desktop_color_scheme();

// Whether the theme "System" looks light under a scheme: only when the desktop prefers light;
// otherwise it is dark, the program's default look.
bool system_theme_is_light(ColorScheme scheme);

}  // namespace qf
