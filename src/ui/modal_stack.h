// Our own modal layers (the cleanup confirmation, the settings window). Dear ImGui's popup
// modals do not stack the way the window needs, so each layer is two ImGui windows of its own:
// a backdrop over the whole display, dimmed with black at alpha 100 of 255 and swallowing the
// pointer, and the layer's framed window above it. Layers are shown every frame in drawing
// order, later ones above earlier ones. Escape, or a click on the top layer's backdrop, asks
// the top layer (and only it) to close; the caller clears its own flag. Escape while a popup
// or drop-down is open inside a layer closes that popup only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ui/box_shadow.h"
#include "ui/color32.h"

struct ImDrawList;

namespace qf {

inline constexpr Color32 MODAL_BACKDROP{0, 0, 0, 100};

struct ModalStack {
    std::vector<std::uint32_t> shown;  // this frame's layers, bottom first
    std::optional<std::uint32_t> backdrop_clicked;
    ImDrawList* top_backdrop = nullptr;  // where the next layer's shadow goes
    // At the end of the last frame a pop-up (a drop-down list) or a text field being typed
    // into was open: Escape closes that first, so the layer under it stays.
    bool inner_open_before = false;
};

// The look of one layer's framed window, in points: inner margins, corner radius and the
// shadow under it (black at `shadow_alpha` of 255, `shadow_offset` down, blurred over
// `shadow_blur`, no spread).
struct ModalFrameStyle {
    float margin_x = 20, margin_y = 16;
    float radius = 12;
    float shadow_offset = 10, shadow_blur = 32;
    std::uint8_t shadow_alpha = 65;
};

// The settings window's frame.
inline constexpr ModalFrameStyle SETTINGS_FRAME{};
// The cleanup confirmation's frame: a little roomier and rounder, with a deeper shadow.
inline constexpr ModalFrameStyle CONFIRM_FRAME{22, 18, 16, 12, 40, 70};

// Layers approximating the shadow of `style` under a window's rectangle. Innermost first.
std::vector<ShadowLayer> modal_shadow(float min_x, float min_y, float max_x, float max_y, float ppp,
                                      const ModalFrameStyle& style = SETTINGS_FRAME);

// At the start of the frame's modal drawing.
void begin_modal_frame(ModalStack& stack);

// Shows layer `layer` above the ones shown before it in this frame and opens its window,
// centred on the display, framed in `style` with the theme's window colours and a 1-point
// outline. Draw the content, then call end_modal_layer.
void begin_modal_layer(ModalStack& stack, std::uint32_t layer, float ppp,
                       const ModalFrameStyle& style = SETTINGS_FRAME);
void end_modal_layer();

// At the end of the frame's modal drawing: the layer that is asked to close, if any. Escape
// (without Ctrl) closes the innermost open thing: an open pop-up or a text field being edited
// when there is one, else the top layer.
std::optional<std::uint32_t> end_modal_frame(ModalStack& stack);

}  // namespace qf
