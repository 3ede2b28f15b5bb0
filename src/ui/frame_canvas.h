// The window's picture, kept between frames: each frame repaints only the part whose drawing
// changed (draw_damage.h) and shows it. Under a software renderer a frame's cost is filling
// pixels, and a pointer moving over a still chart changes a few small areas (the tooltip, a
// highlight). Needs the window's OpenGL context current and Dear ImGui's OpenGL 3 renderer.
#pragma once

#include <array>
#include <cstdint>

#include "ui/draw_damage.h"

struct ImDrawData;
struct SDL_Window;

namespace qf {

// Where the picture is kept: in the back buffer, which a software renderer keeps, shown by
// copying the changed part to the window; in a framebuffer of its own, copied whole into the
// back buffer before each swap; or nowhere (no framebuffers), each frame drawn whole.
enum class CanvasMode : std::uint8_t { Unchosen, KeptBackBuffer, Offscreen, Whole };

struct FrameCanvas {
    CanvasMode mode = CanvasMode::Unchosen;
    unsigned framebuffer = 0, texture = 0;
    int width = 0, height = 0;
    DrawRecord shown, next;  // what the picture shows; the frame being recorded
};

// Paints this frame's draw data into the picture where it changed (everywhere with
// `new_fonts`) on a background of `clear`, and shows it in `window`; a frame that changed
// nothing shows nothing. `window_changed` (resized, exposed, shown again) shows the whole
// picture even when nothing in it changed.
void paint_frame(FrameCanvas& canvas, SDL_Window* window, ImDrawData& data, const std::array<float, 4>& clear,
                 bool new_fonts, bool window_changed);

// Deletes the framebuffer and its texture and forgets the picture.
void release_canvas(FrameCanvas& canvas);

}  // namespace qf
