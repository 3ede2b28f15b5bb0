// The settings window's content inside its modal layer: the title bar with the logo and the
// close button, the scrolling body of sections, and the bottom row with Reset to defaults
// and Done. It keeps nothing between frames except where the keyboard focus is.
#pragma once

#include <optional>
#include <string>

#include "settings/settings.h"
#include "settings_window/update_rows.h"

namespace qf {

struct UiState;

inline constexpr float SETTINGS_CONTENT_POINTS = 470;

struct SettingsWindowResult {
    bool close = false;                    // the close or Done button
    SettingsAction action = SettingsAction::None;
    std::optional<std::string> open_link;  // support or website
    bool animating = false;                // draw the next frame soon
};

// Writes every setting's default.
void reset_settings(Settings& settings);

// Inside the settings layer's window. `content_height`: the main window's content height in
// pixels (the body scrolls in at most that less 190 points); `time`: the frame's time in
// seconds, for the spinner; `logo`: the logo's texture or null.
SettingsWindowResult settings_window(Settings& settings, const UpdateRowState& update, UiState& ui, void* logo,
                                     float content_height, double time);

}  // namespace qf
