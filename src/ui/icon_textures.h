// The toolbar's vector icons as textures: each drawing is rasterised at the pixel size it is
// shown at (a scaled bitmap blurs) and kept, one texture per icon and size. The textures are
// made by the window's renderer; without one (headless frames) none exist and icons are
// simply not painted.
#pragma once

#include <cstdint>
#include <vector>

namespace qf {

struct RgbaImage;

// Logo is the application icon's small drawing in its own colours; the others are white.
enum class ToolbarIcon : std::uint8_t { Sun, Moon, Palette, Back, Up, Refresh, Logo, Gear };

// Makes a texture from straight-alpha RGBA pixels; returns its id (null on failure).
using TextureUpload = void* (*)(const RgbaImage& image);

struct IconTextures {
    TextureUpload upload = nullptr;
    struct Entry {
        ToolbarIcon icon;
        std::uint32_t pixels;
        void* texture;  // null when the drawing could not be made: not tried again
    };
    std::vector<Entry> entries;
};

// The texture of `icon` drawn at `pixels` x `pixels`; null without a renderer.
void* icon_texture(IconTextures& textures, ToolbarIcon icon, std::uint32_t pixels);

// The drawing of `icon` at `pixels` x `pixels`, with straight alpha.
RgbaImage toolbar_icon_image(ToolbarIcon icon, std::uint32_t pixels);

// The window's uploader: an OpenGL texture with linear filtering. Needs the window's
// context current.
void* upload_gl_texture(const RgbaImage& image);

}  // namespace qf
