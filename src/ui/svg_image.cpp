#include "ui/svg_image.h"

#include "platform/library_symbols.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace qf {
namespace {

// The vector renderer and the libraries behind it are loaded on the first drawing, not named
// by the program: the window draws its icons in a short-lived process of its own (see
// app/toolbar_icons_mode.h), so that its memory never holds them. They cannot be unloaded
// again: the renderer registers types that a second load would register twice.
#define QF_SVG_FUNCTIONS(X)                                                                              \
    X(rsvg_, handle_new_from_data) X(rsvg_, handle_render_document) X(g_, object_unref) X(g_, error_free)
#define QF_CAIRO_FUNCTIONS(X)                                                                            \
    X(cairo_, image_surface_create_for_data) X(cairo_, surface_status) X(cairo_, surface_flush)          \
    X(cairo_, surface_destroy) X(cairo_, status_to_string) X(cairo_, create) X(cairo_, status) X(cairo_, destroy)

struct SvgLibrary {
    QF_SVG_FUNCTIONS(QF_FUNCTION_MEMBER)
    QF_CAIRO_FUNCTIONS(QF_FUNCTION_MEMBER)
    std::string error;  // why the libraries could not be loaded; empty once they are
};

const SvgLibrary& svg_library() {
    static const SvgLibrary loaded = [] {
        SvgLibrary lib;
        constexpr const char* WHAT = "cannot load the vector renderer: ";
        QF_BIND_LIBRARY(QF_SVG_FUNCTIONS, "librsvg-2.so.2", WHAT)
        QF_BIND_LIBRARY(QF_CAIRO_FUNCTIONS, "libcairo.so.2", WHAT)
        return lib;
    }();
    return loaded;
}

struct GObjectUnref {
    void operator()(RsvgHandle* handle) const { svg_library().object_unref(handle); }
};
struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { svg_library().surface_destroy(surface); }
};
struct CairoDestroy {
    void operator()(cairo_t* cr) const { svg_library().destroy(cr); }
};

std::string take_message(GError* error) {
    std::string text = error ? error->message : "unknown error";
    if (error) svg_library().error_free(error);
    return text;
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

Error draw_error(std::string text) { return make_error(ErrorKind::Other, std::move(text)); }

}  // namespace

Result<RgbaImage> render_svg(std::span<const std::uint8_t> svg, std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > MAX_SVG_IMAGE_SIZE || height > MAX_SVG_IMAGE_SIZE)
        return std::unexpected(draw_error("image size out of range"));
    const SvgLibrary& lib = svg_library();
    if (!lib.error.empty()) return std::unexpected(draw_error(lib.error));
    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, GObjectUnref> handle(lib.handle_new_from_data(svg.data(), svg.size(), &error));
    if (!handle) return std::unexpected(draw_error(take_message(error)));

    RgbaImage image{width, height, {}};
    const std::size_t stride = std::size_t{width} * 4;
    try {
        image.rgba.assign(stride * height, 0);
    } catch (const std::bad_alloc&) {
        return std::unexpected(draw_error("not enough memory for the image's pixels"));
    }
    // Drawing straight into our buffer: a stride of 4 bytes per pixel is what cairo asks for ARGB32.
    std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
        lib.image_surface_create_for_data(image.rgba.data(), CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                            static_cast<int>(height), static_cast<int>(stride)));
    if (lib.surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return std::unexpected(draw_error(lib.status_to_string(lib.surface_status(surface.get()))));
    {
        std::unique_ptr<cairo_t, CairoDestroy> cr(lib.create(surface.get()));
        // Our drawings are square and have only a view box, so the viewport fills the buffer
        // exactly at a uniform scale of size / view-box edge.
        const RsvgRectangle viewport{0.0, 0.0, static_cast<double>(width), static_cast<double>(height)};
        if (!lib.handle_render_document(handle.get(), cr.get(), &viewport, &error))
            return std::unexpected(draw_error(take_message(error)));
        if (lib.status(cr.get()) != CAIRO_STATUS_SUCCESS)
            return std::unexpected(draw_error(lib.status_to_string(lib.status(cr.get()))));
    }
    lib.surface_flush(surface.get());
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
