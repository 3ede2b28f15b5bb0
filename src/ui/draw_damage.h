// Where one frame's picture differs from the last one's, found from Dear ImGui's draw data
// alone: the window keeps its last picture and repaints only that part of it. Under a software
// renderer a frame's cost is filling pixels, and a pointer moving over a still chart changes a
// few small areas (the tooltip, a highlight).
#pragma once

#include <cstdint>
#include <vector>

struct ImDrawData;

namespace qf {

// Whole framebuffer pixels, y downward, from (x0, y0) up to but not including (x1, y1).
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The smallest rectangle holding both.
PixelRect unite(PixelRect a, PixelRect b);

// One draw command as the last frame drew it: a digest of everything that decides its pixels
// (vertices, indices, texture, clip rectangle) and the pixels it may touch.
struct DrawnCommand {
    std::uint64_t digest = 0;
    PixelRect area;
};

// One draw list (a window's, the foreground's): its owner's name and its commands.
struct DrawnList {
    std::uint64_t owner = 0;
    std::uint32_t first = 0, count = 0;  // into DrawRecord::commands
};

struct DrawRecord {
    std::vector<DrawnList> lists;
    std::vector<DrawnCommand> commands;
    PixelRect screen;  // empty: nothing recorded, the next frame is drawn whole
};

// Records `data` into `now` (reusing its storage) and returns the rectangle that holds every
// pixel whose drawing may differ from the frame `before` recorded: the areas of the commands
// that changed, appeared or went, and the whole screen when the lists changed their order or
// the screen its size. Commands of a draw callback count as changed in every frame.
PixelRect frame_damage(const ImDrawData& data, const DrawRecord& before, DrawRecord& now);

// Narrows every command's clip rectangle to `area`, so that the renderer touches no pixel
// outside it; a command whose pixels (`drawn`, recorded from `data`) miss it is left with none,
// and the renderer skips it.
void clip_draw_data(ImDrawData& data, const DrawRecord& drawn, PixelRect area);

}  // namespace qf
