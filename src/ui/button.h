// The one button of the window, built on `pressable`: a label (or an icon) centred in a
// rounded box, in one of two looks. The quiet look is the style's button colours; the accent
// look is a colour fill (the interface's accent unless the caller names another, such as the
// cleanup's delete red) with a white label, a little lighter while hovered and darker while
// held. Every button records its accessibility entry, is a stop of the keyboard's focus path
// and shows the focus ring while it has the focus.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/color32.h"
#include "ui/widget_response.h"

namespace qf {

enum class ButtonKind : std::uint8_t { Quiet, Accent };

struct ButtonLook {
    ButtonKind kind = ButtonKind::Quiet;
    std::optional<Color32> fill;  // accent: the fill (the accent colour when none)
    std::optional<Color32> text;  // the label's colour (white on an accent, the style's text on a quiet one)
    bool framed = true;           // quiet: false shows the fill only while hovered or held
    bool enabled = true;          // false: dimmed and never pressed (as inside ImGui::BeginDisabled)
    std::optional<bool> selected;  // one of a row of choices: a radio button, this one chosen or not
    bool focus_start = false;     // the keyboard's focus rests here when no other control has it
    float radius = -1;            // corner radius in pixels; the style's frame rounding when negative
    ImFont* font = nullptr;       // the label's face and size in pixels; the current font when none
    float font_px = 0;
    // An icon button: the label only names it, and the icon (when there is one) is drawn
    // centred at `icon_px` pixels, tinted.
    bool icon_only = false;
    void* icon = nullptr;
    float icon_px = 0;
    Color32 icon_tint = WHITE;
};

// The size a button needs for `label` in the current font: the text and the style's frame
// padding around it.
ImVec2 button_size(std::string_view label);

// A button of `size` pixels at the cursor (a side of 0 or less: what the label needs), its
// identity `id` whatever the label reads. ImGui's last item is the button; the response's
// `clicked` is false while it is disabled.
WidgetResponse button_response(const char* id, std::string_view label, ImVec2 size, const ButtonLook& look = {});

// The same, true when clicked in this frame.
bool button(const char* id, std::string_view label, ImVec2 size = ImVec2(0, 0), const ButtonLook& look = {});

}  // namespace qf
