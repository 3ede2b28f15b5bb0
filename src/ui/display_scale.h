// Pixels per point of the screen. On X11 Dear ImGui works in pixels, so every size in points
// goes through one scale: the desktop's Xft.dpi / 96, else GDK_SCALE, else 1.
#pragma once

#include <optional>
#include <string_view>

namespace qf {

// The Xft.dpi value of an X resource database text ("Xft.dpi:\t144\n..."), when present,
// a number and above 0.
std::optional<float> xft_dpi_from_resources(std::string_view resources);

// The scale from what the desktop offers: resources (the root window's RESOURCE_MANAGER
// text, when there is one) first, then GDK_SCALE (a whole number of at least 1), else 1.
float display_scale_from(std::optional<std::string_view> resources, const char* gdk_scale);

// The scale of the running X display, read fresh from the root window (the client-side
// copy of the resources is a snapshot from connection time); GDK_SCALE and 1 as above.
float read_display_scale();

}  // namespace qf
