// The cleanup confirmation in its modal layer: held while `confirm_open` asks for it, drawn
// below the settings window, and its answer applied after the layers (removing a row,
// closing, starting the move).
#pragma once

#include <optional>

#include "cleanup/confirm_dialog.h"

namespace qf {

struct App;

// Draws the dialog's layer when it is to be shown this frame; what it answered, if shown.
std::optional<ConfirmFrame> draw_confirm_layer(App& app);

// After the frame's layers: applies the answer; `closed` when the layer was asked to close
// (Escape, the backdrop).
void finish_confirm_layer(App& app, const std::optional<ConfirmFrame>& frame, bool closed);

}  // namespace qf
