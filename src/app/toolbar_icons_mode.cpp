/*
 * Holds both ends of the icon exchange between two processes of this program.
 * draw_toolbar_icons_elsewhere starts the child with the sizes as arguments, and
 * run_toolbar_icons_mode in the child writes bare pixels to standard output. The stream has no
 * header, so both sides rely on the same order and on the byte count that follows from the sizes.
 */
#include "app/toolbar_icons_mode.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdio>

#include "platform/process.h"
#include "ui/icon_textures.h"

namespace qf {
namespace {

bool valid_pixels(std::uint32_t pixels) { return pixels >= 1 && pixels <= MAX_TOOLBAR_ICON_PIXELS; }

// The sizes after the mode's name; empty when one is not a whole number in range, or when
// there are none or too many.
std::vector<std::uint32_t> requested_sizes(const std::vector<std::string>& args) {
    // args[0] is the mode's name, so 16 sizes make 17 arguments.
    if (args.size() < 2 || args.size() > 1 + MAX_TOOLBAR_ICON_SIZES) return {};
    std::vector<std::uint32_t> sizes;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& text = args[i];
        std::uint32_t pixels = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pixels);
        // The whole text must be used up: "24px" stops at the "p" and is refused, as are an empty
        // text and a number too large for 32 bits.
        if (error != std::errc() || end != text.data() + text.size() || !valid_pixels(pixels)) return {};
        sizes.push_back(pixels);
    }
    return sizes;
}

}  // namespace

int run_toolbar_icons_mode(const std::vector<std::string>& args) {
    const std::vector<std::uint32_t> sizes = requested_sizes(args);
    if (sizes.empty()) return 1;
    const std::vector<RgbaImage> images = toolbar_icon_sets(sizes);
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < images.size(); ++i) {
        // The images come size by size, TOOLBAR_ICON_COUNT for each, so the division gives the
        // index of the size.
        const std::uint32_t pixels = sizes[i / TOOLBAR_ICON_COUNT];
        if (images[i].width != pixels || images[i].height != pixels) return 1;
        // Gathered first and written once at the end, so a bad image found late still prints
        // nothing.
        out.insert(out.end(), images[i].rgba.begin(), images[i].rgba.end());
    }
    // fwrite may only fill the buffer; the flush brings out a write error while it can still
    // change the exit status.
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0 ? 0 : 1;
}

std::vector<RgbaImage> draw_toolbar_icons_elsewhere(std::span<const std::uint32_t> sizes) {
    if (sizes.empty() || sizes.size() > MAX_TOOLBAR_ICON_SIZES || !std::ranges::all_of(sizes, valid_pixels)) return {};
    // "/proc/self/exe" is this very program even after an update replaced its file.
    std::vector<std::string> argv = {"/proc/self/exe", "--toolbar-icons"};
    std::size_t total = 0;
    for (const std::uint32_t pixels : sizes) {
        argv.push_back(std::to_string(pixels));
        // Four bytes a pixel: one icon at 24 pixels takes 24 * 24 * 4 = 2304 bytes.
        total += std::size_t{pixels} * pixels * 4 * TOOLBAR_ICON_COUNT;
    }
    const auto run = run_captured(argv, total);
    // The exact size matters: the loops below step through the bytes without checking for the end.
    if (!run || run->exit_status != 0 || run->out_truncated || run->out.size() != total) return {};
    std::vector<RgbaImage> images;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(run->out.data());
    for (const std::uint32_t pixels : sizes) {
        const std::size_t each = std::size_t{pixels} * pixels * 4;
        for (std::size_t i = 0; i < TOOLBAR_ICON_COUNT; ++i, bytes += each)
            images.push_back(RgbaImage{pixels, pixels, std::vector<std::uint8_t>(bytes, bytes + each)});
    }
    return images;
}

}  // namespace qf
