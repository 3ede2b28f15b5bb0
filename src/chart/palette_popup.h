// The ring-colour popup of the top bar: one row per palette with four swatches and its name.
#pragma once

#include <string_view>

#include "settings/settings_enums.h"

struct ImFont;

namespace qf {

struct ThemeColors;

inline constexpr float PALETTE_ROW_WIDTH = 176.0f;
inline constexpr float PALETTE_ROW_HEIGHT = 28.0f;

// The name a palette is shown under, the same in every language.
std::string_view palette_display_name(Palette palette);

// The rows, Rainbow first; a click on a row sets `palette`. True when a row was clicked (the
// caller closes the popup). `name_font` draws the names (13 points).
bool palette_popup(Palette& palette, ImFont* name_font, const ThemeColors& theme, float ppp);

}  // namespace qf
