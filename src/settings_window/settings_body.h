// The body of the settings window: five sections (Appearance, Rings, Largest-items band,
// Updates, About), each a title and a card of rows. Every widget writes straight into the
// settings in the frame in which the user acts.
#pragma once

#include "settings/settings.h"
#include "settings_window/settings_layout.h"
#include "settings_window/update_rows.h"

namespace qf {

// Draws the sections; returns the frame's action, the link to open and whether a spinner or
// switch still moves.
UpdateRowsResult settings_body(const SettingsLook& look, Settings& settings, const UpdateRowState& update,
                               double time);

}  // namespace qf
