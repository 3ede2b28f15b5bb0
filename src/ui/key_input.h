// The key presses of one frame. Dear ImGui 1.86 keeps only "is down" per key, so a press and
// release inside one frame would be lost and modifiers read late would already be released.
// Keys are fed here from the window's events: a key-up of a key pressed in this frame waits
// for the next frame, modifiers come from each event itself, and every press is listed so a
// shortcut is taken once and marked consumed. Keys are SDL scancodes, as ImGui's key map uses.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ui/wide_text.h"

struct ImGuiIO;
struct ImGuiInputTextCallbackData;

namespace qf {

struct KeyMods {
    bool ctrl = false, shift = false, alt = false, super = false;
};

struct KeyPress {
    int key = 0;
    KeyMods mods;
    bool consumed = false;
};

// A key or text event from the window, as it arrived.
struct InputEvent {
    int key = 0;  // 0 for text
    bool down = false;
    bool repeat = false;  // a key held down, repeated by the system
    KeyMods mods;         // the modifiers after this event
    std::string text;     // typed text, UTF-8
};

struct KeyInput {
    std::vector<KeyPress> presses;       // this frame's presses, in order
    std::vector<int> pressed_this_frame;
    std::vector<int> deferred_releases;  // key-ups that wait for the next frame
    std::vector<int> held_consumed;      // consumed keys, kept up in ImGui until released
    // ImGui 1.86 sees one state of the keyboard per frame: once this frame holds a key that
    // acts (an editing key, a shortcut), the events after it that would change what that key
    // meant wait here for the next frame, in order.
    std::deque<InputEvent> waiting;
    bool acting_key = false;  // this frame holds a key that acts
    KeyMods acting_mods;      // the modifiers it went down with
    bool text_fed = false;    // this frame holds typed text (which a box drops while Ctrl is down)
    KeyMods text_mods;        // the modifiers it came with
    WideText wide;            // characters beyond 16 bits typed or pasted into text boxes
    // The clipboard functions ImGui had before wrap_box_clipboard, and the last text pasted.
    const char* (*clipboard_get)(void*) = nullptr;
    void (*clipboard_set)(void*, const char*) = nullptr;
    void* clipboard_data = nullptr;
    std::string pasted;
    // Typed text with stand-ins, which ImGui's own text input would drop as private-use
    // characters: the focused text box inserts it (text_box_callback), in order with the rest.
    std::string box_insert;
};

// ImGui's key map for the keys its widgets use, as SDL scancodes.
void set_key_map(ImGuiIO& io);

// Before the events of a new frame: releases deferred keys, forgets last frame's presses.
void begin_key_frame(KeyInput& input, ImGuiIO& io);

// One key event.
void feed_key(KeyInput& input, ImGuiIO& io, int key, bool down, KeyMods mods);

// Typed text for the text box with the keyboard (characters beyond 16 bits on their slots).
void feed_text(KeyInput& input, ImGuiIO& io, std::string_view utf8);

// The callback of our text boxes (ImGuiInputTextFlags_CallbackAlways, user data the KeyInput):
// inserts the frame's typed text that carries stand-ins at the cursor, over the selection.
int text_box_callback(ImGuiInputTextCallbackData* data);

// Puts the text box's form around ImGui's clipboard functions: a paste reaches the box with
// its characters beyond 16 bits on stand-ins, and a copy from a text box being edited leaves
// the real characters. Call once, after the back end set its own functions.
void wrap_box_clipboard(ImGuiIO& io, KeyInput& input);

// Whether `event` must wait for the next frame: it changes the modifiers an acting key of this
// frame went down with, or Ctrl, Alt or Super around this frame's text; it is text typed after
// an acting key (a text box inserts text before it acts on keys); it is a second acting key (a
// text box acts on one a frame); or it presses a key again that ImGui has not yet seen released.
bool input_event_waits(const KeyInput& input, const ImGuiIO& io, const InputEvent& event);

// Queues `event` behind the waiting ones and feeds the frame every event that need not wait;
// after begin_key_frame, an empty event list feeds the ones that waited. True when some wait.
bool feed_input(KeyInput& input, ImGuiIO& io, std::optional<InputEvent> event = std::nullopt);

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
