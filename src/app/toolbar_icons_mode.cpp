#include "app/toolbar_icons_mode.h"

#include <charconv>
#include <cstddef>
#include <cstdio>

#include "platform/process.h"
#include "ui/icon_textures.h"

namespace qf {
namespace {

std::uint32_t requested_pixels(const std::vector<std::string>& args) {
    std::uint32_t pixels = 0;
    if (args.size() != 2) return 0;
    const std::string& text = args[1];
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pixels);
    if (error != std::errc() || end != text.data() + text.size() || pixels > MAX_TOOLBAR_ICON_PIXELS) return 0;
    return pixels;
}

}  // namespace

int run_toolbar_icons_mode(const std::vector<std::string>& args) {
    const std::uint32_t pixels = requested_pixels(args);
    if (pixels == 0) return 1;
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < TOOLBAR_ICON_COUNT; ++i) {
        const RgbaImage image = toolbar_icon_image(static_cast<ToolbarIcon>(i), pixels);
        if (image.width != pixels || image.height != pixels) return 1;
        out.insert(out.end(), image.rgba.begin(), image.rgba.end());
    }
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0 ? 0 : 1;
}

std::vector<RgbaImage> draw_toolbar_icons_elsewhere(std::uint32_t pixels) {
    if (pixels == 0 || pixels > MAX_TOOLBAR_ICON_PIXELS) return {};
    const std::size_t each = std::size_t{pixels} * pixels * 4;
    // "/proc/self/exe" is this very program even after an update replaced its file.
    const auto run = run_captured({"/proc/self/exe", "--toolbar-icons", std::to_string(pixels)},
                                  each * TOOLBAR_ICON_COUNT);
    if (!run || run->exit_status != 0 || run->out_truncated || run->out.size() != each * TOOLBAR_ICON_COUNT) return {};
    std::vector<RgbaImage> images(TOOLBAR_ICON_COUNT);
    for (std::size_t i = 0; i < TOOLBAR_ICON_COUNT; ++i) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(run->out.data()) + i * each;
        images[i] = RgbaImage{pixels, pixels, std::vector<std::uint8_t>(bytes, bytes + each)};
    }
    return images;
}

}  // namespace qf
