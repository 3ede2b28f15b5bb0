#include "app/icon.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/thread.h"

// The two drawings, embedded at build time (NUL-terminated).
extern const unsigned char APP_ICON_SVG[];
extern const std::size_t APP_ICON_SVG_size;
extern const unsigned char APP_ICON_SMALL_SVG[];
extern const std::size_t APP_ICON_SMALL_SVG_size;

namespace qf {
namespace {

// The small drawing is a tighter crop without the breaking-away pixels, which would be mush
// at toolbar sizes.
constexpr std::uint32_t SMALL_VARIANT_MAX_SIZE = 64;

struct GObjectUnref {
    void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoDestroy {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

std::string take_message(GError* error) {
    std::string text = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    return text;
}

std::unique_ptr<RsvgHandle, GObjectUnref> parse_drawing(bool small) {
    const unsigned char* data = small ? APP_ICON_SMALL_SVG : APP_ICON_SVG;
    const std::size_t size = small ? APP_ICON_SMALL_SVG_size : APP_ICON_SVG_size;
    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, GObjectUnref> handle(rsvg_handle_new_from_data(data, size, &error));
    if (!handle) die("valid quenfarl SVG: " + take_message(error));
    return handle;
}

// Cairo keeps ARGB32 as one native-endian word per pixel; the callers want bytes in RGBA order.
void argb32_words_to_rgba_bytes(std::vector<std::uint8_t>& pixels) {
    for (std::size_t i = 0; i + 4 <= pixels.size(); i += 4) {
        std::uint32_t word;
        std::memcpy(&word, &pixels[i], 4);
        pixels[i + 0] = static_cast<std::uint8_t>(word >> 16);
        pixels[i + 1] = static_cast<std::uint8_t>(word >> 8);
        pixels[i + 2] = static_cast<std::uint8_t>(word);
        pixels[i + 3] = static_cast<std::uint8_t>(word >> 24);
    }
}

}  // namespace

Result<IconImage> render_app_icon(std::uint32_t size) {
    if (size == 0) die("non-zero icon size");
    if (size > MAX_APP_ICON_SIZE) die("icon size within the rasteriser's limit");
    const auto handle = parse_drawing(size <= SMALL_VARIANT_MAX_SIZE);

    IconImage image{size, size, {}};
    const std::size_t stride = std::size_t{size} * 4;
    try {
        image.rgba.assign(stride * size, 0);
    } catch (const std::bad_alloc&) {
        return std::unexpected(make_error(ErrorKind::Other, "not enough memory for the icon's pixels"));
    }
    // Drawing straight into our buffer: a stride of 4 bytes per pixel is what cairo asks for ARGB32.
    std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(cairo_image_surface_create_for_data(
        image.rgba.data(), CAIRO_FORMAT_ARGB32, static_cast<int>(size), static_cast<int>(size),
        static_cast<int>(stride)));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return std::unexpected(make_error(ErrorKind::Other, cairo_status_to_string(cairo_surface_status(surface.get()))));
    {
        std::unique_ptr<cairo_t, CairoDestroy> cr(cairo_create(surface.get()));
        // Both drawings are square and have only a view box, so the viewport fills the buffer
        // exactly at a uniform scale of size / view-box edge.
        const RsvgRectangle viewport{0.0, 0.0, static_cast<double>(size), static_cast<double>(size)};
        GError* error = nullptr;
        if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error))
            return std::unexpected(make_error(ErrorKind::Other, take_message(error)));
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
            return std::unexpected(make_error(ErrorKind::Other, cairo_status_to_string(cairo_status(cr.get()))));
    }
    cairo_surface_flush(surface.get());
    surface.reset();
    argb32_words_to_rgba_bytes(image.rgba);
    return image;
}

void to_straight_alpha(std::span<std::uint8_t> rgba) {
    for (std::size_t i = 0; i + 4 <= rgba.size(); i += 4) {
        const std::uint8_t a = rgba[i + 3];
        if (a == 255) continue;
        if (a == 0) {
            rgba[i] = rgba[i + 1] = rgba[i + 2] = 0;
            continue;
        }
        const double coverage = a / 255.0;
        for (std::size_t c = 0; c < 3; ++c) {
            const double value = std::clamp(rgba[i + c] / coverage + 0.5, 0.0, 255.0);
            rgba[i + c] = static_cast<std::uint8_t>(value);
        }
    }
}

}  // namespace qf
