// The ring-colour picker: nine swatches, each a ring of six arcs in one palette's colours
// with the palette's name under it, wrapping onto new lines; a click chooses the palette.
#pragma once

#include <array>
#include <string_view>

#include "settings/settings_enums.h"
#include "settings_window/settings_layout.h"

namespace qf {

// The name under each swatch, in palette order; the same in every language.
std::string_view swatch_name(Palette palette);

// Colour position of arc i of a swatch: the fractional part of i/6 + 0.58.
float swatch_arc_position(int arc);

// Width in points of a swatch whose name is `name_points` wide: name + 14, at least 64,
// rounded up to a whole point.
float swatch_width(float name_points);

inline constexpr float SWATCH_HEIGHT_POINTS = 60, SWATCH_GAP_POINTS = 8;

// The "Ring colours" row: no widget, only its label column.
void ring_colours_row(const SettingsLook& look, std::string_view label);

// The nine swatches at the cursor, wrapping within the available width; writes the clicked
// palette into `palette`.
void palette_preview(const SettingsLook& look, Palette& palette);

}  // namespace qf
