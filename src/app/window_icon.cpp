/*
 * Takes the icon from PNG data found in the running program, and draws it only when that data is
 * missing, has no entry of the wanted size or does not decode to the wanted width.
 */
#include "app/window_icon.h"

#include <dlfcn.h>

#include <cstddef>

#include "app/carried_icons.h"
#include "app/icon_png.h"

namespace qf {
namespace {

// The carried files, exported by the program (carried_icons.S); absent from test programs.
std::optional<std::span<const std::uint8_t>> carried_icon_files() {
    // Looked up by name at run time: without these symbols the program still links and gets null
    // here.
    const auto* begin = static_cast<const std::uint8_t*>(dlsym(RTLD_DEFAULT, "quenfarl_carried_icons"));
    const auto* end = static_cast<const std::uint8_t*>(dlsym(RTLD_DEFAULT, "quenfarl_carried_icons_end"));
    if (!begin || !end || end <= begin) return std::nullopt;
    return std::span<const std::uint8_t>(begin, static_cast<std::size_t>(end - begin));
}

}  // namespace

Result<IconImage> window_icon() {
    if (const auto files = carried_icon_files())
        if (const auto file = find_carried_icon(*files, WINDOW_ICON_SIZE))
            if (auto image = decode_icon_png(*file); image && image->width == WINDOW_ICON_SIZE) return std::move(*image);
    auto drawn = render_app_icon(WINDOW_ICON_SIZE);
    // PNG pixels are straight alpha already, so only the drawn ones are converted.
    if (drawn) to_straight_alpha(drawn->rgba);
    return drawn;
}

}  // namespace qf
