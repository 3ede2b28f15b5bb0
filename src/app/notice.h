// The one transient notice: set by any operation, shown for five seconds and faded out over
// the last 0.35 s, with a button to dismiss it. Its life runs on the monotonic clock from the
// time it was set, not from when it was first drawn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "ui/color32.h"

namespace qf {

struct App;
struct PanelRect;

inline constexpr double NOTICE_LIFETIME_SECS = 5.0;
inline constexpr double NOTICE_FADE_START_SECS = 4.65;

enum class NoticeLook : std::uint8_t;

// Replaces any notice with `message`, stamped with the monotonic clock; a warning unless
// `look` says otherwise.
void show_toast(App& app, std::string message);
void show_toast(App& app, std::string message, NoticeLook look);

// How a notice set `elapsed` seconds ago is drawn: none once it has expired; else its
// opacity and how soon the next frame is needed (at once while fading, else when the fade
// starts but never sooner than 0.05 s).
struct NoticeFade {
    float opacity = 1.0f;
    double repaint_in = 0;
};
std::optional<NoticeFade> notice_fade(double elapsed);

// An opaque colour of the box at `base_alpha` of 255 faded by `opacity`: the alpha is
// truncated, not rounded.
Color32 notice_color(Color32 opaque, int base_alpha, float opacity);

// The notice as a floating box whose top centre sits 12 points below the middle of the
// chart's top edge (`chart` in pixels); drawn by the rings view after everything else on the
// chart. Expires the notice at `now` on the monotonic clock, asks for the repaint its fade
// needs, and removes it when dismissed.
void draw_notice_box(App& app, const PanelRect& chart, MonoTime now = mono_now());

// The notice as one line at the top of the home screen, with the same expiry.
void draw_notice_line(App& app);

}  // namespace qf
