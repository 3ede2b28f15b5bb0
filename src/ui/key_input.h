// The key presses of one frame. Dear ImGui 1.86 keeps only "is down" per key, so a press and
// release inside one frame would be lost and modifiers read late would already be released.
// Keys are fed here from the window's events: a key-up of a key pressed in this frame waits
// for the next frame, modifiers come from each event itself, and every press is listed so a
// shortcut is taken once and marked consumed. Keys are SDL scancodes, as ImGui's key map uses.
#pragma once

#include <vector>

struct ImGuiIO;

namespace qf {

struct KeyMods {
    bool ctrl = false, shift = false, alt = false, super = false;
};

struct KeyPress {
    int key = 0;
    KeyMods mods;
    bool consumed = false;
};

struct KeyInput {
    std::vector<KeyPress> presses;       // this frame's presses, in order
    std::vector<int> pressed_this_frame;
    std::vector<int> deferred_releases;  // key-ups that wait for the next frame
    std::vector<int> held_consumed;      // consumed keys, kept up in ImGui until released
};

// ImGui's key map for the keys its widgets use, as SDL scancodes.
void set_key_map(ImGuiIO& io);

// Before the events of a new frame: releases deferred keys, forgets last frame's presses.
void begin_key_frame(KeyInput& input, ImGuiIO& io);

// One key event.
void feed_key(KeyInput& input, ImGuiIO& io, int key, bool down, KeyMods mods);

// After the events, before ImGui's frame: consumed keys stay up for the widgets.
void hide_consumed_keys(KeyInput& input, ImGuiIO& io);

// A press of `key` with Ctrl held (Shift or Alt may be held too), taken out of the frame:
// no widget sees it and it is not reported again while the key stays down.
bool take_ctrl_key(KeyInput& input, ImGuiIO& io, int key);

// Every press of `key` with Ctrl held, taken out of the frame at once: true when there was
// at least one, so a shortcut pressed twice in one frame acts once.
bool take_all_ctrl_key(KeyInput& input, ImGuiIO& io, int key);

// The shortcut that queues the chart's selection for cleanup: Ctrl+Backspace, else
// Ctrl+Delete. Every matching press of the key found is taken out of the frame.
bool delete_shortcut_pressed(KeyInput& input, ImGuiIO& io);

// Whether this frame holds a press (auto-repeats included) of `key` with no Ctrl, Shift, Alt
// or Super, outside a text field. A press released in the same frame still counts. The
// press stays in the frame.
bool plain_key_pressed(const KeyInput& input, const ImGuiIO& io, int key);

}  // namespace qf
