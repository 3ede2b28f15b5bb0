/*
 * Turns desktop settings into one scale factor. The root window's resource text is copied out over
 * a short-lived X connection, searched line by line for a DPI, and divided by 96. Reading the
 * display and the environment is kept apart from parsing and choosing, which work on plain
 * arguments. A missing or unusable value falls through to the next source, ending at 1.
 */
#include "ui/display_scale.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <charconv>
#include <cstdlib>
#include <string>

namespace qf {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::optional<std::string> root_resources() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return std::nullopt;
    std::optional<std::string> text;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A missing property also returns Success, with type None, so type and format are checked too;
    // at format 8 `count` is a number of bytes.
    if (XGetWindowProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, 0, 1 << 20, False, XA_STRING,
                           &type, &format, &count, &after, &data) == Success &&
        data && type == XA_STRING && format == 8) {
        text.emplace(reinterpret_cast<const char*>(data), count);
    }
    if (data) XFree(data);
    XCloseDisplay(display);
    return text;
}

}  // namespace

std::optional<float> xft_dpi_from_resources(std::string_view resources) {
    while (!resources.empty()) {
        const std::size_t end = resources.find('\n');
        std::string_view line = resources.substr(0, end);
        resources = end == std::string_view::npos ? std::string_view{} : resources.substr(end + 1);
        const std::size_t colon = line.find(':');
        // Only the exact name matches, and the first such line decides: a bad value there ends the
        // search.
        if (colon == std::string_view::npos || trim(line.substr(0, colon)) != "Xft.dpi") continue;
        const std::string_view value = trim(line.substr(colon + 1));
        float dpi = 0;
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), dpi);
        // The number must fill the whole value: "144" passes, "144x" does not.
        if (ec != std::errc{} || ptr != value.data() + value.size() || !std::isfinite(dpi) || dpi <= 0) return std::nullopt;
        return dpi;
    }
    return std::nullopt;
}

float display_scale_from(std::optional<std::string_view> resources, const char* gdk_scale) {
    if (resources) {
        if (const auto dpi = xft_dpi_from_resources(*resources)) return *dpi / 96.0f;
    }
    if (gdk_scale && *gdk_scale) {
        int value = 0;
        const std::string_view text(gdk_scale);
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // "2" gives 2, while "1.5" stops at the point and falls through to 1.
        if (ec == std::errc{} && ptr == text.data() + text.size() && value >= 1) return static_cast<float>(value);
    }
    return 1.0f;
}

float read_display_scale() {
    const std::optional<std::string> resources = root_resources();
    // The view points into `resources`, which outlives the call.
    return display_scale_from(resources ? std::optional<std::string_view>(*resources) : std::nullopt,
                              std::getenv("GDK_SCALE"));
}

}  // namespace qf
