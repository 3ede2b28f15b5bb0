// The toolbar's vector icons as textures: each drawing is rasterised at the pixel size it is
// shown at (a scaled bitmap blurs) and kept, one texture per icon and size. The textures are
// made by the window's renderer; without one (headless frames) none exist and icons are
// simply not painted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "platform/repaint.h"
#include "ui/svg_image.h"

namespace qf {

// Logo is the application icon's small drawing in its own colours; the others are white.
enum class ToolbarIcon : std::uint8_t { Sun, Moon, Palette, Back, Up, Refresh, Logo, Gear };

inline constexpr std::size_t TOOLBAR_ICON_COUNT = 8;

// Makes a texture from straight-alpha RGBA pixels; returns its id (null on failure).
using TextureUpload = void* (*)(const RgbaImage& image);

// Draws every icon at each of `sizes` (pixels x pixels): the sets one after the other in the
// order of `sizes`, each in the order of ToolbarIcon, with straight alpha; an empty list when
// that failed. Runs on a worker.
using IconSetDrawing = std::vector<RgbaImage> (*)(std::span<const std::uint32_t> sizes);

// Icon sets drawn on workers, waiting for the window's thread to make textures of them: each
// drawing's sizes and its images, laid out as IconSetDrawing gives them.
struct DrawnIconSets {
    std::mutex mutex;
    std::vector<std::pair<std::vector<std::uint32_t>, std::vector<RgbaImage>>> sets;
};

struct IconTextures {
    TextureUpload upload = nullptr;
    // Set: the sizes a frame misses are drawn by this on one worker, started with the next
    // frame (start_icon_drawing), every icon of each size, and show from the frame after they
    // arrive (the repaint handle asks for both frames). Null: drawn at once here.
    IconSetDrawing draw_set = nullptr;
    RepaintHandle repaint;
    std::shared_ptr<DrawnIconSets> drawn = std::make_shared<DrawnIconSets>();
    std::vector<std::uint32_t> wanted;   // sizes this frame missed, for the next worker
    std::vector<std::uint32_t> drawing;  // sizes whose set a worker is drawing
    struct Entry {
        ToolbarIcon icon;
        std::uint32_t pixels;
        void* texture;  // null when the drawing could not be made: not tried again
    };
    std::vector<Entry> entries;
};

// The texture of `icon` drawn at `pixels` x `pixels`; null without a renderer, and while a
// worker draws it.
void* icon_texture(IconTextures& textures, ToolbarIcon icon, std::uint32_t pixels);

// At the start of a frame: one worker draws every size the frames before missed. A window
// shows its toolbar at several sizes; their sets are drawn together, by one other process, and
// only once the frame that missed them is on screen: the window's first picture is not slowed
// by a second program starting beside it.
void start_icon_drawing(IconTextures& textures);

// The drawing of `icon` at `pixels` x `pixels`, with straight alpha.
RgbaImage toolbar_icon_image(ToolbarIcon icon, std::uint32_t pixels);

// Every icon at each of `sizes`, drawn in this process, laid out as IconSetDrawing gives them.
std::vector<RgbaImage> toolbar_icon_sets(std::span<const std::uint32_t> sizes);

// The window's uploader: an OpenGL texture with linear filtering. Needs the window's
// context current.
void* upload_gl_texture(const RgbaImage& image);

}  // namespace qf
