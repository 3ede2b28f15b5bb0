// The one transient notice: set by any operation, shown for five seconds and faded out over
// the last 0.35 s, with a button to dismiss it.
#pragma once

#include <optional>
#include <string>

#include "platform/clock.h"

namespace qf {

struct App;
struct PanelRect;

inline constexpr double NOTICE_LIFETIME_SECS = 5.0;
inline constexpr double NOTICE_FADE_START_SECS = 4.65;

// Replaces any notice with `message`, stamped with the monotonic clock.
void show_toast(App& app, std::string message);

// How a notice set `elapsed` seconds ago is drawn: none once it has expired; else its
// opacity and how soon the next frame is needed.
struct NoticeFade {
    float opacity = 1.0f;
    double repaint_in = 0;
};
std::optional<NoticeFade> notice_fade(double elapsed);

// The notice as a floating box centred 12 px below the top of `area` (the rings page).
// Expires or dismisses the notice as it goes.
void draw_notice_box(App& app, const PanelRect& area);

// The notice as one line at the top of the home screen.
void draw_notice_line(App& app);

}  // namespace qf
