// The look of a button filled with a colour (the accent) and a white label, for Dear ImGui's
// own buttons: hovered and pressed are the fill a little darker.
#pragma once

#include "ui/color32.h"

namespace qf {

void push_filled_button(Color32 fill);
void pop_filled_button();

}  // namespace qf
