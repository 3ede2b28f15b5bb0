/*
 * Answers two keyboard questions for the current frame from its recorded presses and the open
 * layers, changing none of them.
 */
#include "ui/menu_key.h"

#include <SDL2/SDL_scancode.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "ui/focus_path.h"

namespace qf {

bool menu_key_pressed(const KeyInput& input) {
    for (const KeyPress& press : input.presses) {
        const KeyMods& m = press.mods;
        const bool alone = !m.ctrl && !m.alt && !m.super;
        if ((press.key == SDL_SCANCODE_APPLICATION || press.key == SDL_SCANCODE_MENU) && alone && !m.shift) return true;
        if (press.key == SDL_SCANCODE_F10 && alone && m.shift) return true;
    }
    return false;
}

bool chart_has_keys() {
    if (GImGui->OpenPopupStack.Size > 0 || popup_was_open() || modal_layer_open()) return false;
    // A start stop of 0 does not count as the chart, so a focus shown elsewhere keeps the keys.
    return !focus_shown() || (start_stop() != 0 && has_focus(start_stop()));
}

}  // namespace qf
