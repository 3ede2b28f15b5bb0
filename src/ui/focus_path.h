// The keyboard's one path through the window. Dear ImGui 1.86 tabs only between text fields and
// only inside one window, so every control of ours registers as a stop while it is drawn; Tab
// and Shift+Tab move through the stops in reading order (the top bar, the page, the side panel,
// the cleanup panel), Space and Enter activate the focused one, and the focused control shows a
// ring. A modal layer keeps the cycle inside itself. The focus itself is Dear ImGui's own
// (its navigation id), so its widgets (drop-downs, sliders, text fields) answer the keys too.
// UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/color32.h"
#include <vector>

struct ImGuiWindow;
typedef unsigned int ImGuiID;

namespace qf {

// The parts of a screen in reading order; stops are visited region by region, each in the
// order it was drawn.
enum class FocusRegion : std::uint8_t { TopBar, Page, SidePanel, CleanupPanel };

struct FocusStop {
    ImGuiID id = 0;
    ImGuiWindow* window = nullptr;
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;  // screen pixels
    int layer = 0;                                     // 0: the screen; n: the n-th modal layer
    FocusRegion region = FocusRegion::Page;
    bool start = false;  // where the focus rests when nothing else has it (the chart, Cancel)
    std::string name;    // what the control is called (its accessibility label)
};

// After ImGui's NewFrame, before any control: takes this frame's Tab (Dear ImGui's own
// text-field tabbing is cancelled) and turns Space or Enter on a visibly focused control into
// its activation. `ppp` and `ring` are the focus ring's scale and colour.
void begin_focus_frame(float ppp, Color32 ring);

// After every control: moves the focus on a Tab, and puts it on a modal layer's start stop
// when the layer appears (and back where it was when the layer goes).
void end_focus_frame();

// The region and the modal layer the following stops belong to.
void set_focus_region(FocusRegion region);
void set_focus_layer(int layer);

// Makes ImGui's last item a stop and draws the focus ring round it when it has the focus.
// Items inside pop-ups (menus, drop-down lists) are not stops: the arrows move there. `name`
// says what the control is.
void focus_stop(std::string_view name, bool start = false);

// Whether `id` has the keyboard focus and shows it (a focus left by a click shows nothing).
bool has_focus(ImGuiID id);

// Whether the keyboard focus shows on some control at all.
bool focus_shown();

// Puts the focus on `id` (drawn this frame or the last), visibly; 0 (or a control not drawn)
// hides the focus.
void focus_on(ImGuiID id);

// Whether a menu or drop-down list was open when the last frame ended: its keys (Escape, the
// arrows) are its own in this frame even when Dear ImGui has closed it already.
bool popup_was_open();

// Whether a modal layer (the settings window, the cleanup confirmation) had stops in the last
// frame: the page under it has no keys.
bool modal_layer_open();

// Tells which screen the frame shows (any number naming it): on a new screen the focus rests
// until the keyboard moves it, whatever control Dear ImGui last had.
void focus_screen(int screen);

// The stop flagged `start` of the screen layer in the last frame (the chart), or 0.
ImGuiID start_stop();

// This frame's stops of the top layer in the order Tab visits them (complete after
// end_focus_frame, for tests and the ring).
std::vector<FocusStop> focus_order();

// The ring round a rectangle (screen pixels) in the current window, in the ring colour.
void draw_focus_ring(float min_x, float min_y, float max_x, float max_y, float rounding);

}  // namespace qf
