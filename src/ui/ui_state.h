// Our layer's per-window state, one sub-record of the application: the frame's keys, the
// fonts, the theme and scale in use, and the repaint the frame asked for.
#pragma once

#include <optional>
#include <set>
#include <vector>

#include "ui/fonts.h"
#include "ui/icon_textures.h"
#include "ui/key_input.h"
#include "ui/pointer_rest.h"
#include "ui/theme.h"
#include "ui/xdnd_watch.h"

namespace qf {

struct UiState {
    KeyInput keys;
    PointerRest pointer_rest;  // the pointer where Escape closed a menu, away until it moves
    IconTextures icons;
    XdndWatch drops;  // drags from other programs over the window, and what they dropped
    FontSet fonts;
    ThemeColors theme = dark_theme();
    float display_scale = 1.0f;            // the screen's pixels per point, before the zoom
    float pixels_per_point = 1.0f;         // the scale drawn at: the fonts' (display scale times zoom)
    std::set<char32_t> name_glyphs;        // non-ASCII characters met in scanned names
    std::size_t baked_name_glyphs = 0;     // how many the atlas holds or a font build under way bakes
    std::optional<double> repaint_in;      // earliest repaint asked for during this frame
    float side_panel_points = 0;           // the side panel's width in points; 0 until known
};

// Asks for another frame within `seconds` (0: at once); the earliest request wins.
inline void request_repaint(UiState& ui, double seconds) {
    if (seconds < 0) seconds = 0;
    if (!ui.repaint_in || seconds < *ui.repaint_in) ui.repaint_in = seconds;
}

}  // namespace qf
