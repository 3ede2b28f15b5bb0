// The modal layers above the panels, in their fixed order: the cleanup confirmation first,
// then the settings window above it. Escape or a click on the dimmed backdrop closes only the
// top layer.
#pragma once

#include <cstdint>

namespace qf {

struct App;

enum class ModalLayer : std::uint32_t { CleanupConfirm = 1, Settings = 2 };

// Every frame after the screen: shows the layers whose flags are set, carries out what the
// settings window asks (update check, install, download page, links) and clears the flag of
// the layer asked to close. Keyboard navigation is on while a layer shows.
void draw_modal_layers(App& app, double now);

}  // namespace qf
