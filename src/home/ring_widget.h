// The small ring of a home card: a disk's used share, a scan's preview or an empty track;
// hovering a preview segment names it, a click on a folder segment opens the scan there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "home/home_state.h"

namespace qf {

struct ThemeColors;

// The polyline of an arc of `radius` around (x, y) from `start` to `end` turns (0 is 12
// o'clock, clockwise on screen): steps of at most 0.06 radians, at least two, the last point
// exactly at the end.
std::vector<std::pair<float, float>> arc_points(float x, float y, float radius, float start, float end);

enum class RingMode { Progress, Segments, TrackOnly };

struct RingContent {
    RingMode mode = RingMode::TrackOnly;
    float progress = 0;                 // Progress
    const PreviewRing* ring = nullptr;  // Segments
};

struct RingResponse {
    bool clicked = false;                       // a primary click anywhere on a Segments ring
    std::optional<std::uint32_t> folder_node;   // the folder segment clicked
};

// Which segment of `ring` a pointer at (dx, dy) from the centre is over: within the stroke
// band (2 points of tolerance each side, `ppp` pixels a point), start inclusive, end exclusive.
std::optional<std::size_t> ring_hit(const PreviewRing& ring, float radius, float stroke, float dx, float dy, float ppp);

// Draws the ring in a square of `size` points at the cursor with a stroke of `stroke` points.
RingResponse ring_widget(const char* id, float size, float stroke, const RingContent& content,
                         const std::optional<std::string>& centre_text, const ThemeColors& theme, float ppp);

}  // namespace qf
