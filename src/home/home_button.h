// The text buttons of the home and progress screens: the shared pressable behaviour (a release
// after a drag is no click, the press stays alive while held, keyboard activation), drawn in
// the style's button colours with the label centred, and listed as a button for assistive
// technology with its label and whether it is enabled.
#pragma once

#include <imgui.h>

#include <optional>
#include <string>

#include "ui/color32.h"

namespace qf {

struct HomeButtonLook {
    std::optional<Color32> text;  // the style's text colour when none
    bool framed = true;           // false: the fill shows only while hovered or held
    // An icon button: the label only names it, and the icon texture (when there is one) is
    // drawn centred at `icon_size` pixels, tinted.
    bool icon_only = false;
    void* icon = nullptr;
    float icon_size = 0;
    Color32 icon_tint = WHITE;
};

// A button of `size` pixels at the cursor, its identity `id` whatever the label reads, in the
// current font. Inside ImGui::BeginDisabled it is drawn dimmed and never clicked. True when
// clicked this frame; ImGui's last item is the button.
bool home_button(const char* id, const std::string& label, ImVec2 size, HomeButtonLook look = {});

}  // namespace qf
