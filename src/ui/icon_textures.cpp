/*
 * Rasterises the toolbar drawings and keeps a texture for each icon and size asked for. With a
 * drawing function set, a size moves from `wanted` to `drawing` to `entries`: icon_texture notes
 * the miss, start_icon_drawing hands it to a worker, and a later icon_texture call uploads the
 * result. Without one, icon_texture draws and uploads at once. Worker and window thread share only
 * the `drawn` list, under its mutex; the other lists and the OpenGL calls stay with the window's
 * thread.
 */
#include "ui/icon_textures.h"

#include <SDL2/SDL_opengl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/thread.h"
#include "ui/svg_image.h"

// The drawings, embedded at build time.
extern const unsigned char TOOLBAR_SUN_SVG[];
// The arrays are declared without a bound, so sizeof cannot give their length here; each needs its
// size symbol.
extern const std::size_t TOOLBAR_SUN_SVG_size;
extern const unsigned char TOOLBAR_MOON_SVG[];
extern const std::size_t TOOLBAR_MOON_SVG_size;
extern const unsigned char TOOLBAR_PALETTE_SVG[];
extern const std::size_t TOOLBAR_PALETTE_SVG_size;
extern const unsigned char TOOLBAR_BACK_SVG[];
extern const std::size_t TOOLBAR_BACK_SVG_size;
extern const unsigned char TOOLBAR_UP_SVG[];
extern const std::size_t TOOLBAR_UP_SVG_size;
extern const unsigned char TOOLBAR_REFRESH_SVG[];
extern const std::size_t TOOLBAR_REFRESH_SVG_size;
extern const unsigned char TOOLBAR_GEAR_SVG[];
extern const std::size_t TOOLBAR_GEAR_SVG_size;
extern const unsigned char APP_ICON_SMALL_SVG[];
extern const std::size_t APP_ICON_SMALL_SVG_size;

namespace qf {
namespace {

std::span<const std::uint8_t> drawing(ToolbarIcon icon) {
    switch (icon) {
    case ToolbarIcon::Sun: return {TOOLBAR_SUN_SVG, TOOLBAR_SUN_SVG_size};
    case ToolbarIcon::Moon: return {TOOLBAR_MOON_SVG, TOOLBAR_MOON_SVG_size};
    case ToolbarIcon::Palette: return {TOOLBAR_PALETTE_SVG, TOOLBAR_PALETTE_SVG_size};
    case ToolbarIcon::Back: return {TOOLBAR_BACK_SVG, TOOLBAR_BACK_SVG_size};
    case ToolbarIcon::Up: return {TOOLBAR_UP_SVG, TOOLBAR_UP_SVG_size};
    case ToolbarIcon::Refresh: return {TOOLBAR_REFRESH_SVG, TOOLBAR_REFRESH_SVG_size};
    case ToolbarIcon::Logo: return {APP_ICON_SMALL_SVG, APP_ICON_SMALL_SVG_size};
    case ToolbarIcon::Gear: return {TOOLBAR_GEAR_SVG, TOOLBAR_GEAR_SVG_size};
    }
    // Reached only by a value outside the enum.
    return {};
}

}  // namespace

// A failed drawing gives an image without pixels, which the callers here recognise by
// `rgba.empty()`.
RgbaImage toolbar_icon_image(ToolbarIcon icon, std::uint32_t pixels) {
    auto image = render_svg(drawing(icon), pixels, pixels);
    if (!image) return {};
    to_straight_alpha(image->rgba);
    return std::move(*image);
}

// A failed icon still takes its place as an empty image, so positions hold: with sizes {16, 24},
// Back (3) at 24 is image 1 * 8 + 3 = 11. The cast needs the enumerators to run from 0 without
// gaps up to TOOLBAR_ICON_COUNT.
std::vector<RgbaImage> toolbar_icon_sets(std::span<const std::uint32_t> sizes) {
    std::vector<RgbaImage> images;
    for (const std::uint32_t pixels : sizes)
        for (std::size_t i = 0; i < TOOLBAR_ICON_COUNT; ++i)
            images.push_back(toolbar_icon_image(static_cast<ToolbarIcon>(i), pixels));
    return images;
}

namespace {

// Makes the textures of the sets the workers have finished.
void take_drawn_sets(IconTextures& textures) {
    decltype(textures.drawn->sets) sets;
    {
        // The lock covers only the swap, so a finishing worker does not wait for texture uploads.
        std::lock_guard lock(textures.drawn->mutex);
        sets.swap(textures.drawn->sets);
    }
    for (auto& [sizes, images] : sets) {
        for (std::size_t s = 0; s < sizes.size(); ++s) {
            std::erase(textures.drawing, sizes[s]);
            for (std::size_t i = 0; i < TOOLBAR_ICON_COUNT; ++i) {
                const RgbaImage& image = images[s * TOOLBAR_ICON_COUNT + i];
                // A null texture is stored too: the entry is what stops the next lookup from
                // asking for the size again.
                textures.entries.push_back(
                    {static_cast<ToolbarIcon>(i), sizes[s], image.rgba.empty() ? nullptr : textures.upload(image)});
            }
        }
    }
}

}  // namespace

void* icon_texture(IconTextures& textures, ToolbarIcon icon, std::uint32_t pixels) {
    if (!textures.upload || pixels == 0) return nullptr;
    // Before the lookup, so that a set that has just arrived is found in this same call.
    if (textures.draw_set) take_drawn_sets(textures);
    for (const IconTextures::Entry& e : textures.entries)
        if (e.icon == icon && e.pixels == pixels) return e.texture;
    if (textures.draw_set) {
        // Several icons miss the same size in one frame, and later frames miss it again while the
        // worker draws; looking in both lists asks for it once.
        if (std::ranges::find(textures.wanted, pixels) == textures.wanted.end() &&
            std::ranges::find(textures.drawing, pixels) == textures.drawing.end()) {
            textures.wanted.push_back(pixels);
            textures.repaint.request();  // the next frame starts the drawing
        }
        return nullptr;
    }
    const RgbaImage image = toolbar_icon_image(icon, pixels);
    void* texture = image.rgba.empty() ? nullptr : textures.upload(image);
    textures.entries.push_back({icon, pixels, texture});
    return texture;
}

void start_icon_drawing(IconTextures& textures) {
    if (textures.wanted.empty() || !textures.draw_set) return;
    // The worker gets copies and a shared pointer to the result list, no reference to `textures`,
    // so it can finish even when `textures` is gone.
    spawn_detached("icons", [draw = textures.draw_set, drawn = textures.drawn,
                                                  repaint = textures.repaint, sizes = textures.wanted] {
        std::vector<RgbaImage> images = draw(sizes);
        // Should the other process fail, the worker draws the sets in this process after all
        // (never the window's thread: the renderer's first load reads its libraries from disk):
        // missing toolbar icons cost more than the renderer's memory.
        if (images.size() != sizes.size() * TOOLBAR_ICON_COUNT) images = toolbar_icon_sets(sizes);
        {
            std::lock_guard lock(drawn->mutex);
            drawn->sets.emplace_back(sizes, std::move(images));
        }
        // After the images are in the list: a frame asked for earlier could run before them and
        // find nothing.
        repaint.request();
    });
    // Appended, as an earlier worker may still be drawing other sizes. A worker that is already
    // done does no harm: its set is taken by icon_texture, on this thread, so after this line.
    textures.drawing.insert(textures.drawing.end(), textures.wanted.begin(), textures.wanted.end());
    textures.wanted.clear();
}

void* upload_gl_texture(const RgbaImage& image) {
    GLuint id = 0;
    glGenTextures(1, &id);
    if (id == 0) return nullptr;
    GLint previous = 0;
    // The caller's texture binding is put back at the end, so an upload in the middle of a frame
    // does not disturb other drawing.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, id);
    // The default minifying filter reads mipmaps; with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Unpack settings belong to the context and may have been changed by others. The rows are
    // packed without gaps, and at 4 bytes a pixel their length is a multiple of 4.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
}

}  // namespace qf
