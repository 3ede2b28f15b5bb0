// Where one frame's picture differs from the last one's, found from Dear ImGui's draw data
// alone: the window keeps its last picture and repaints only that part of it. Under a software
// renderer a frame's cost is filling pixels, and a pointer moving over a still chart changes a
// few small areas (the tooltip, a highlight).
#pragma once

#include <cstddef>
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

// One triangle of a command: a digest of its three vertices (place, texture place, colour) and
// the pixels it may touch within the command's clip rectangle.
struct DrawnTriangle {
    std::uint64_t digest = 0;
    PixelRect area;
};

// One draw command as the last frame drew it: a digest of everything that decides its pixels
// (vertices, indices, texture, clip rectangle) and the pixels it may touch. A command of at
// most MAX_FINE_TRIANGLES triangles that once changed keeps each triangle, in drawing order
// (`fine`), from then on, so that when it changes again (a counter, an animation in a panel
// drawn as one command, the chart lighting another segment under the pointer) only where it
// drew differently is damaged.
struct DrawnCommand {
    std::uint64_t digest = 0;
    PixelRect area;
    std::uint64_t state = 0;  // clip rectangle and texture
    std::uint32_t first_triangle = 0, triangle_count = 0;  // into DrawRecord::triangles
    bool fine = false;
};

inline constexpr std::uint32_t MAX_FINE_TRIANGLES = 1u << 16;

// One draw list (a window's, the foreground's): its owner's name and its commands.
struct DrawnList {
    std::uint64_t owner = 0;
    std::uint32_t first = 0, count = 0;  // into DrawRecord::commands
};

struct DrawRecord {
    std::vector<DrawnList> lists;
    std::vector<DrawnCommand> commands;
    std::vector<DrawnTriangle> triangles;
    PixelRect screen;  // empty: nothing recorded, the next frame is drawn whole
    // Scratch of the comparison, kept to spare an allocation each frame.
    std::vector<std::uint64_t> scratch_keys;
    std::vector<std::uint32_t> scratch_where;
    std::vector<std::uint8_t> scratch_kept;
};

// Where a frame must be drawn again: a few rectangles, each drawn on its own, so that changes
// far apart (a counter at the top, an animation at the bottom) do not repaint all between them.
inline constexpr std::size_t MAX_DAMAGE_AREAS = 4;
struct FrameDamage {
    std::vector<PixelRect> areas;  // at most MAX_DAMAGE_AREAS, none empty
    bool empty() const { return areas.empty(); }
    PixelRect bounds() const;
};

// Records `data` into `now` (reusing its storage) and returns the rectangles that hold every
// pixel whose drawing may differ from the frame `before` recorded: the areas of the commands
// that changed, appeared or went (of a command kept triangle by triangle, only the triangles
// that changed, came, went or were drawn in another order), and the whole screen when the
// lists changed their order or the screen its size. Commands of a draw callback count as
// changed in every frame.
FrameDamage frame_damage(const ImDrawData& data, const DrawRecord& before, DrawRecord& now);

// Narrows every command's clip rectangle to `area`, so that the renderer touches no pixel
// outside it; a command whose pixels (`drawn`, recorded from `data`) miss it is left with none,
// and the renderer skips it. A command kept triangle by triangle keeps only the triangles that
// touch `area` (its indices are rewritten and its count lowered).
void clip_draw_data(ImDrawData& data, const DrawRecord& drawn, PixelRect area);

}  // namespace qf
