// Our own modal layers (the cleanup confirmation, the settings window). Dear ImGui's popup
// modals do not stack the way the window needs, so each layer is two ImGui windows of its own:
// a backdrop over the whole display, dimmed with black at alpha 100 of 255 and swallowing the
// pointer, and the layer's framed window above it. Layers are shown every frame in drawing
// order, later ones above earlier ones. Escape, or a click on the top layer's backdrop, asks
// the top layer (and only it) to close; the caller clears its own flag.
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

// Layers approximating a shadow under a window's rectangle: offset 10 points down, blurred
// over 32 points without spread, black at alpha 65 of 255 where all layers overlap; corner
// radius 12 points. Innermost first.
std::vector<ShadowLayer> modal_shadow(float min_x, float min_y, float max_x, float max_y, float ppp);

// At the start of the frame's modal drawing.
void begin_modal_frame(ModalStack& stack);

// Shows layer `layer` above the ones shown before it in this frame and opens its window,
// centred on the display, with the settings window's frame: margins 20 points left and right
// and 16 top and bottom, corner radius 12 points, the theme's window colours with a 1-point
// outline, and the shadow. Draw the content, then call end_modal_layer.
void begin_modal_layer(ModalStack& stack, std::uint32_t layer, float ppp);
void end_modal_layer();

// At the end of the frame's modal drawing: the layer that is asked to close, if any. Escape
// (without Ctrl) closes the innermost open thing: an open pop-up or a text field being edited
// when there is one, else the top layer.
std::optional<std::uint32_t> end_modal_frame(ModalStack& stack);

}  // namespace qf
