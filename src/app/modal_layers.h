// The modal layers above the panels, in their fixed order: the cleanup confirmation first,
// then the settings window above it. Escape or a click on the dimmed backdrop closes only the
// top layer.
#pragma once

#include <cstdint>

namespace qf {

struct App;

enum class ModalLayer : std::uint32_t { CleanupConfirm = 1, Settings = 2 };

// Every frame after the screen: shows the layers whose flags are set and clears the flag of
// the layer asked to close. The settings window's content arrives with the settings window;
// until then its layer is an empty frame that Ctrl+Comma, Escape or the backdrop close.
void draw_modal_layers(App& app, double now);

}  // namespace qf
