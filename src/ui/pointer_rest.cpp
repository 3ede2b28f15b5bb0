/*
 * Remembers where the pointer was when its menu closed, then overwrites ImGui's mouse position in
 * each frame until the user acts.
 */
#include "ui/pointer_rest.h"

#include <imgui.h>

#include <cfloat>

namespace qf {
namespace {

void move_away(ImGuiIO& io) { io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX); }

}  // namespace

void hide_pointer_until_moved(PointerRest& rest) {
    ImGuiIO& io = ImGui::GetIO();
    if (!ImGui::IsMousePosValid(&io.MousePos)) return;
    rest.hidden_at = PointerRest::At{io.MousePos.x, io.MousePos.y};
    move_away(io);
}

void keep_resting_pointer_away(PointerRest& rest) {
    if (!rest.hidden_at) return;
    ImGuiIO& io = ImGui::GetIO();
    bool pressed = false;
    for (const bool down : io.MouseDown) pressed = pressed || down;
    // Runs before move_away: io.MousePos must hold the real position again here, as -FLT_MAX would
    // itself count as a move.
    const bool moved = io.MousePos.x != rest.hidden_at->x || io.MousePos.y != rest.hidden_at->y;
    if (pressed || moved || io.MouseWheel != 0 || io.MouseWheelH != 0) {
        rest.hidden_at.reset();
        return;
    }
    move_away(io);
}

}  // namespace qf
