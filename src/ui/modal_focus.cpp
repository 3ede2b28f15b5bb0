/*
 * Runs a layer's own keyboard focus as a cycle over the controls drawn. begin_modal_focus reads
 * the keys and sets last frame's stops aside, focus_stop adds a stop after each control, and
 * end_modal_focus moves the focus once the list is complete. A Tab therefore shows its ring on the
 * new control in the next frame.
 */
#include "ui/modal_focus.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "ui/theme.h"

namespace qf {
namespace {

// The false turns off key repeat, so holding Tab moves one stop and holding Enter activates once.
bool pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

}  // namespace

void begin_modal_focus(ModalFocus& focus) {
    focus.last_stops = std::move(focus.stops);
    focus.stops.clear();
    focus.move = 0;
    if (pressed(ImGuiKey_Tab)) focus.move = ImGui::GetIO().KeyShift ? -1 : 1;
    focus.activate = pressed(ImGuiKey_Space) || pressed(ImGuiKey_Enter) || pressed(ImGuiKey_KeyPadEnter);
    // A focused control that is gone (a removed row) gives the focus back to the start.
    if (focus.focused != 0 && !focus.last_stops.empty() &&
        std::find(focus.last_stops.begin(), focus.last_stops.end(), focus.focused) == focus.last_stops.end())
        focus.focused = 0;
}

bool focus_stop(ModalFocus& focus, float ppp, bool start) {
    const FocusId id = ImGui::GetItemID();
    focus.stops.push_back(id);
    if (focus.focused == 0 && start) focus.focused = id;
    if (focus.focused != id) return false;
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    const float pad = 2.0f * ppp;
    ImGui::GetWindowDrawList()->AddRect(ImVec2(min.x - pad, min.y - pad), ImVec2(max.x + pad, max.y + pad),
                                        ImGui::GetColorU32(ImGuiCol_TextSelectedBg), 6.0f * ppp, 0, 2.0f * ppp);
    // A move away this frame does not also activate the control it leaves.
    const bool disabled = (GImGui->LastItemData.InFlags & ImGuiItemFlags_Disabled) != 0;
    // A disabled control still takes its place in the cycle and shows the ring, but does not
    // activate.
    return focus.activate && focus.move == 0 && !disabled;
}

void end_modal_focus(ModalFocus& focus) {
    if (focus.move == 0 || focus.stops.empty()) return;
    const auto at = std::find(focus.stops.begin(), focus.stops.end(), focus.focused);
    const auto n = static_cast<std::ptrdiff_t>(focus.stops.size());
    // The double modulo wraps both ways: with 3 stops, 2 + 1 gives 0 and 0 - 1 gives 2. When the
    // focus is on no stop, Tab lands on the first and Shift+Tab on the last.
    std::ptrdiff_t i = at == focus.stops.end() ? (focus.move > 0 ? -1 : 0) : at - focus.stops.begin();
    i = ((i + focus.move) % n + n) % n;
    focus.focused = focus.stops[static_cast<std::size_t>(i)];
}

}  // namespace qf
