// The native window: SDL2 with an OpenGL 3.3 core context, Dear ImGui's SDL and OpenGL
// back ends, and the event loop. A frame runs on input, on a repaint request from any thread
// (through the RepaintHandle), or when the deadline the last frame asked for has come.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/repaint.h"
#include "ui/key_input.h"
#include "ui/xdnd_watch.h"

namespace qf {

struct WindowOptions {
    std::string title;
    std::string app_id;              // groups the program's windows (X11 class)
    float width = 0, height = 0;     // inner size, points
    float min_width = 0, min_height = 0;  // points: what the layout needs
    // The window's icon, icon_size pixels square with straight alpha (empty: none). Drawn on a
    // worker while SDL starts.
    std::function<std::vector<std::uint8_t>()> icon;
    int icon_size = 0;
    std::array<float, 4> clear_color{};
};

// What a frame asks of the loop.
struct FrameOutcome {
    std::optional<double> repaint_in;  // seconds until the next frame is wanted
    bool close = false;                // end the loop (the close hook still runs)
    // The pixels per point the frame was drawn at (display scale times interface size); the
    // window's minimum size follows it. 0: the display's scale alone.
    float pixels_per_point = 0;
};

struct WindowHooks {
    // Once, after the window and its context exist, before the first frame; given the
    // display's pixels per point.
    std::function<void(float pixels_per_point)> create;
    // Before ImGui's frame begins: may rebuild the font atlas (return true to have the
    // renderer's font texture made again).
    std::function<bool()> before_frame;
    // Inside the frame: the whole interface.
    std::function<FrameOutcome()> frame;
    // Where this window's key presses go (the application's key list).
    std::function<KeyInput&()> keys;
    // When the display's pixels per point changed (Xft.dpi set anew), between frames.
    std::function<void(float pixels_per_point)> scale_changed;
    // Where drags from other programs and their drops are followed.
    std::function<XdndWatch&()> drops;
    // Between frames and once when the window closes (`closing` set): saves what must survive
    // a restart when it is due; returns the seconds until the next save, which bound the wait.
    std::function<double(bool closing)> save;
    // When the window is closing, after the final save, before it is destroyed.
    std::function<void()> closing;
};

// Opens the window and runs its loop until it is closed. The error text is SDL's or
// OpenGL's description of what failed to start.
std::expected<void, std::string> run_window(const WindowOptions& options, const RepaintHandle& repaint,
                                            WindowHooks& hooks);

}  // namespace qf
