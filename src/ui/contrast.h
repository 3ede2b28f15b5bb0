// How readable the theme's colours are against what they are drawn on: the contrast ratio of
// two colours (relative luminance of sRGB, as accessibility guidelines define it) and the table
// of the text and control styles of a theme with their goals (4.5:1 for text, 3:1 for controls
// and the focus ring).
#pragma once

#include <string>
#include <vector>

#include "ui/color32.h"
#include "ui/theme.h"

namespace qf {

// The contrast ratio (1 to 21) of `fore` drawn over the opaque `back`; a translucent `fore`
// is blended over `back` first.
double contrast_ratio(Color32 fore, Color32 back);

struct ContrastRow {
    std::string style;  // what is drawn, and on what
    Color32 fore, back;
    double goal = 4.5;
};

// Every text and control style of `theme` on each surface it is drawn on.
std::vector<ContrastRow> contrast_table(const ThemeColors& theme);

}  // namespace qf
