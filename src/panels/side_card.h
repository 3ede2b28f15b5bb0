// A card of the side panel: a rounded fill behind its content, inner margins 8 (sides), 10
// (top) and 8 (bottom) points; the details' cards and the duplicate page's share its look.
#pragma once

#include <imgui.h>

#include "ui/color32.h"
#include "ui/theme.h"

namespace qf {

struct SideCard {
    ImVec2 min;
    float saved_right = 0;
};

// The content between the two calls is drawn inside the card, over its fill.
SideCard begin_side_card(float ppp);
void end_side_card(const SideCard& card, const ThemeColors& theme, float ppp);

// The card's fill in `theme`.
Color32 side_card_fill(const ThemeColors& theme);

}  // namespace qf
