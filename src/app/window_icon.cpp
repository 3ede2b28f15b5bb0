#include "app/window_icon.h"

#include <dlfcn.h>
#include <png.h>

#include <cstddef>

#include "app/carried_icons.h"

namespace qf {
namespace {

// The carried files, exported by the program (carried_icons.S); absent from test programs.
std::optional<std::span<const std::uint8_t>> carried_icon_files() {
    const auto* begin = static_cast<const std::uint8_t*>(dlsym(RTLD_DEFAULT, "quenfarl_carried_icons"));
    const auto* end = static_cast<const std::uint8_t*>(dlsym(RTLD_DEFAULT, "quenfarl_carried_icons_end"));
    if (!begin || !end || end <= begin) return std::nullopt;
    return std::span<const std::uint8_t>(begin, static_cast<std::size_t>(end - begin));
}

std::optional<IconImage> decode_png(std::span<const std::uint8_t> file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    IconImage out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

}  // namespace

Result<IconImage> window_icon() {
    if (const auto files = carried_icon_files())
        if (const auto file = find_carried_icon(*files, WINDOW_ICON_SIZE))
            if (auto image = decode_png(*file); image && image->width == WINDOW_ICON_SIZE) return std::move(*image);
    auto drawn = render_app_icon(WINDOW_ICON_SIZE);
    if (drawn) to_straight_alpha(drawn->rgba);
    return drawn;
}

}  // namespace qf
