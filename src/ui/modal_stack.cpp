/*
 * Stacks modal layers out of plain ImGui windows and decides which one should close. A frame runs
 * begin_modal_frame, then begin_modal_layer, the content and end_modal_layer for each layer, then
 * end_modal_frame. The ModalStack gathers the layers in drawing order, so its last entry is the
 * top one that Escape or a backdrop click addresses. Only inner_open_before carries over from one
 * frame to the next.
 */
#include "ui/modal_stack.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <string>

#include "ui/focus_path.h"

namespace qf {
namespace {

constexpr ImGuiWindowFlags LAYER_FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;

// ImGui shows nothing after "##", and the layer number keeps the windows of different layers
// apart.
std::string window_name(const char* kind, std::uint32_t layer) { return std::string("##") + kind + std::to_string(layer); }

}  // namespace

// Lengths are scaled to pixels, the alpha is not: at ppp 2 the settings frame gives offset 20,
// blur 64, radius 24 and alpha 65.
std::vector<ShadowLayer> modal_shadow(float min_x, float min_y, float max_x, float max_y, float ppp,
                                      const ModalFrameStyle& style) {
    return box_shadow(min_x, min_y, max_x, max_y,
                      {style.shadow_offset * ppp, style.shadow_blur * ppp, style.radius * ppp, style.shadow_alpha});
}

void begin_modal_frame(ModalStack& stack) {
    stack.shown.clear();
    stack.backdrop_clicked.reset();
    stack.top_backdrop = nullptr;
}

void begin_modal_layer(ModalStack& stack, std::uint32_t layer, float ppp, const ModalFrameStyle& style) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, to_imgui(MODAL_BACKDROP));
    ImGui::Begin(window_name("modal_backdrop_", layer).c_str(), nullptr, LAYER_FLAGS | ImGuiWindowFlags_NoNav);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);
    ImGuiWindow* backdrop = ImGui::GetCurrentWindow();
    // Raising each backdrop and then its window in drawing order puts a later layer above the
    // earlier ones.
    ImGui::BringWindowToDisplayFront(backdrop);
    // Over the layer's own window the backdrop is not the hovered one, so a click inside the layer
    // does not ask it to close.
    if (ImGui::IsWindowHovered() && ImGui::IsMouseClicked(0)) stack.backdrop_clicked = layer;
    // The list is kept past End because the shadow can be drawn only once the layer's window has a
    // position and size; ImGui renders the list later.
    stack.top_backdrop = backdrop->DrawList;
    ImGui::End();
    stack.shown.push_back(layer);

    // Checked before Begin, which creates the window on first use. Focus is requested just on
    // appearing, since asking every frame would pull it back from things opened inside the layer.
    const bool appearing = ImGui::FindWindowByName(window_name("modal_", layer).c_str()) == nullptr ||
                           !ImGui::FindWindowByName(window_name("modal_", layer).c_str())->WasActive;
    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x / 2, viewport->Pos.y + viewport->Size.y / 2),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    if (appearing) ImGui::SetNextWindowFocus();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(style.margin_x * ppp, style.margin_y * ppp));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, style.radius * ppp);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1 * ppp);
    ImGui::Begin(window_name("modal_", layer).c_str(), nullptr, LAYER_FLAGS | ImGuiWindowFlags_AlwaysAutoResize);
    // The keyboard's cycle stays inside the top layer.
    set_focus_layer(static_cast<int>(stack.shown.size()));
    ImGui::PopStyleVar(3);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImGui::BringWindowToDisplayFront(window);
    // The shadow goes on the backdrop, under the window.
    for (const ShadowLayer& s : modal_shadow(window->Pos.x, window->Pos.y, window->Pos.x + window->Size.x,
                                             window->Pos.y + window->Size.y, ppp, style))
        stack.top_backdrop->AddRectFilled(ImVec2(s.min_x, s.min_y), ImVec2(s.max_x, s.max_y), to_imgui(s.color),
                                          s.radius);
}

// The first layer shown has focus layer 1, the next 2; 0 hands the keyboard cycle back to what
// lies outside the layers.
void end_modal_layer() {
    ImGui::End();
    set_focus_layer(0);
}

std::optional<std::uint32_t> end_modal_frame(ModalStack& stack) {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    // Copied before it is overwritten below. ImGui may already have closed the pop-up on this same
    // Escape, and then only last frame's state tells that the key was meant for it.
    const bool inner_open_before = stack.inner_open_before;
    const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) && !ImGui::GetIO().KeyCtrl;
    // Keyboard navigation closes a pop-up on Escape by itself while the frame starts; without
    // it the pop-up is closed here.
    if (escape && g.OpenPopupStack.Size > 0) ImGui::ClosePopupsOverWindow(nullptr, false);
    stack.inner_open_before = g.OpenPopupStack.Size > 0 || (g.ActiveId != 0 && g.InputTextState.ID == g.ActiveId);
    // The layers come to the front every frame; a drop-down list opened inside one must stay
    // above it.
    for (const ImGuiPopupData& popup : g.OpenPopupStack)
        if (popup.Window) ImGui::BringWindowToDisplayFront(popup.Window);
    // Returning this late keeps the pop-up handling and inner_open_before up to date in frames
    // without a layer.
    if (stack.shown.empty()) return std::nullopt;
    const std::uint32_t top = stack.shown.back();
    if (stack.backdrop_clicked == top) return top;
    if (escape && !inner_open_before) return top;
    return std::nullopt;
}

}  // namespace qf
