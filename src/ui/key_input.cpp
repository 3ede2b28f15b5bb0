/*
 * Queues key and text events and feeds ImGui only as many per frame as it can tell apart in order.
 * begin_key_frame opens a frame by clearing its records and letting postponed releases through;
 * feed_input then feeds the queue up to the first event that must wait. The presses recorded on
 * the way serve the shortcut queries, which can take a press away from the widgets until its key
 * goes up. Text that holds private-use characters goes around ImGui's character queue and is
 * inserted by text_box_callback.
 */
#include "ui/key_input.h"

#include <SDL2/SDL_scancode.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdlib>

#include "core/unicode_text.h"

namespace qf {
namespace {

bool contains(const std::vector<int>& keys, int key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

void erase(std::vector<int>& keys, int key) { std::erase(keys, key); }

// Keys index ImGui's fixed arrays, so they are checked before such an access.
bool valid(const ImGuiIO& io, int key) { return key >= 0 && key < static_cast<int>(IM_ARRAYSIZE(io.KeysDown)); }

// A negative duration means "up" to ImGui. The previous duration is cleared as well, or ImGui
// would report a release of the key. `key` must be valid.
void clear_key(ImGuiIO& io, int key) {
    io.KeysDown[key] = false;
    io.KeysDownDuration[key] = -1.0f;
    io.KeysDownDurationPrev[key] = -1.0f;
}

// Whether `box` (box text) holds a private-use character.
bool has_stand_in(std::string_view box) {
    for (std::size_t pos = 0; pos < box.size();) {
        const char32_t cp = next_code_point(box, pos);
        if (cp >= 0xE000 && cp <= 0xF8FF) return true;
    }
    return false;
}

// SDL numbers the left and right Ctrl, Shift, Alt and GUI keys in one run.
bool modifier_key(int key) { return key >= SDL_SCANCODE_LCTRL && key <= SDL_SCANCODE_RGUI; }

// A key whose press only types: its character arrives as a text event and no widget acts on
// the key itself (letters, digits, punctuation, the space bar, the keypad's characters).
bool text_key(int key, KeyMods mods) {
    // Shift is not tested: a shifted letter still only types.
    if (mods.ctrl || mods.alt || mods.super) return false;
    // The scancodes run A to Z, 1 to 9, then 0. Return, Escape, Backspace and Tab lie between 0
    // and Space, so the gap between the two ranges leaves them out.
    return (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_0) || (key >= SDL_SCANCODE_SPACE && key <= SDL_SCANCODE_SLASH) ||
           (key >= SDL_SCANCODE_KP_DIVIDE && key <= SDL_SCANCODE_KP_PERIOD && key != SDL_SCANCODE_KP_ENTER) ||
           key == SDL_SCANCODE_NONUSBACKSLASH;
}

// Ctrl+A, Left and Enter are acting presses; a plain A or Shift alone is not. Text events have key
// 0.
bool acting_press(const InputEvent& e) { return e.key != 0 && e.down && !modifier_key(e.key) && !text_key(e.key, e.mods); }

// Shift is left out, as it changes in the middle of ordinary typing.
bool same_commands(KeyMods a, KeyMods b) { return a.ctrl == b.ctrl && a.alt == b.alt && a.super == b.super; }

bool same_mods(KeyMods a, KeyMods b) { return same_commands(a, b) && a.shift == b.shift; }

}  // namespace

// With this map ImGui looks its named keys up by SDL scancode, so the keys fed here must be
// scancodes too.
void set_key_map(ImGuiIO& io) {
    io.KeyMap[ImGuiKey_Tab] = SDL_SCANCODE_TAB;
    io.KeyMap[ImGuiKey_LeftArrow] = SDL_SCANCODE_LEFT;
    io.KeyMap[ImGuiKey_RightArrow] = SDL_SCANCODE_RIGHT;
    io.KeyMap[ImGuiKey_UpArrow] = SDL_SCANCODE_UP;
    io.KeyMap[ImGuiKey_DownArrow] = SDL_SCANCODE_DOWN;
    io.KeyMap[ImGuiKey_PageUp] = SDL_SCANCODE_PAGEUP;
    io.KeyMap[ImGuiKey_PageDown] = SDL_SCANCODE_PAGEDOWN;
    io.KeyMap[ImGuiKey_Home] = SDL_SCANCODE_HOME;
    io.KeyMap[ImGuiKey_End] = SDL_SCANCODE_END;
    io.KeyMap[ImGuiKey_Insert] = SDL_SCANCODE_INSERT;
    io.KeyMap[ImGuiKey_Delete] = SDL_SCANCODE_DELETE;
    io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
    io.KeyMap[ImGuiKey_Space] = SDL_SCANCODE_SPACE;
    io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
    io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
    io.KeyMap[ImGuiKey_KeyPadEnter] = SDL_SCANCODE_KP_ENTER;
    io.KeyMap[ImGuiKey_A] = SDL_SCANCODE_A;
    io.KeyMap[ImGuiKey_C] = SDL_SCANCODE_C;
    io.KeyMap[ImGuiKey_V] = SDL_SCANCODE_V;
    io.KeyMap[ImGuiKey_X] = SDL_SCANCODE_X;
    io.KeyMap[ImGuiKey_Y] = SDL_SCANCODE_Y;
    io.KeyMap[ImGuiKey_Z] = SDL_SCANCODE_Z;
}

// `waiting` is not cleared: its events belong to the frame now starting.
void begin_key_frame(KeyInput& input, ImGuiIO& io) {
    input.presses.clear();
    input.pressed_this_frame.clear();
    input.acting_key = false;
    input.text_fed = false;
    input.box_insert.clear();
    // ImGui has had its frame with these keys down, so they may go up now, and a consumed key is
    // free again.
    for (const int key : input.deferred_releases) {
        if (valid(io, key)) io.KeysDown[key] = false;
        erase(input.held_consumed, key);
    }
    input.deferred_releases.clear();
}

void feed_key(KeyInput& input, ImGuiIO& io, int key, bool down, KeyMods mods) {
    // Set before the range check, so that a key outside ImGui's array still updates the modifiers.
    io.KeyCtrl = mods.ctrl;
    io.KeyShift = mods.shift;
    io.KeyAlt = mods.alt;
    io.KeySuper = mods.super;
    if (!valid(io, key)) return;
    if (down) {
        if (acting_press({key, true, false, mods, {}}) && !input.acting_key) {
            input.acting_key = true;
            input.acting_mods = mods;
        }
        // Down, up and down again within one frame, as quick typing gives: the postponed release
        // must be dropped, or the held key would go up in the next frame.
        erase(input.deferred_releases, key);
        io.KeysDown[key] = true;
        // Key repeats are recorded as new presses, so a held shortcut fires again.
        input.presses.push_back({key, mods, false});
        if (!contains(input.pressed_this_frame, key)) input.pressed_this_frame.push_back(key);
        return;
    }
    if (contains(input.pressed_this_frame, key)) {
        // Seen down this frame: ImGui must see it down once, so the release waits a frame.
        if (!contains(input.deferred_releases, key)) input.deferred_releases.push_back(key);
        return;
    }
    io.KeysDown[key] = false;
    erase(input.held_consumed, key);
}

void feed_text(KeyInput& input, ImGuiIO& io, std::string_view utf8) {
    if (!input.text_fed) {
        input.text_fed = true;
        // The text event is fed without modifiers of its own; those of the last key fed apply, as
        // events arrive in order.
        input.text_mods = {io.KeyCtrl, io.KeyShift, io.KeyAlt, io.KeySuper};
    }
    const std::string box = to_box_text(input.wide, utf8);
    // Once something is in `box_insert`, later text follows it there, plain or not. Of "a", a
    // private-use character and "b" in three events, "a" goes to ImGui and the other two together
    // to `box_insert`, so "b" cannot overtake.
    if (input.box_insert.empty() && !has_stand_in(box)) io.AddInputCharactersUTF8(box.c_str());
    else input.box_insert += box;
}

int text_box_callback(ImGuiInputTextCallbackData* data) {
    KeyInput& input = *static_cast<KeyInput*>(data->UserData);
    if (input.box_insert.empty()) return 0;
    if (data->HasSelection()) {
        // A selection extended to the left has its start after its end: from 7 to 3 deletes 4
        // bytes at 3. The new text replaces the selection, as typing does.
        const int from = std::min(data->SelectionStart, data->SelectionEnd);
        data->DeleteChars(from, std::abs(data->SelectionEnd - data->SelectionStart));
        data->CursorPos = from;
    }
    const int at = data->CursorPos;
    data->InsertChars(at, input.box_insert.data(), input.box_insert.data() + input.box_insert.size());
    data->CursorPos = at + static_cast<int>(input.box_insert.size());
    data->SelectionStart = data->SelectionEnd = data->CursorPos;
    // Emptied so that the next call does not insert it again.
    input.box_insert.clear();
    return 0;
}

// Call once per `io`: a second call would save the wrappers as the originals, and they would call
// themselves. `input` must stay at its address while `io` uses it.
void wrap_box_clipboard(ImGuiIO& io, KeyInput& input) {
    input.clipboard_get = io.GetClipboardTextFn;
    input.clipboard_set = io.SetClipboardTextFn;
    input.clipboard_data = io.ClipboardUserData;
    io.ClipboardUserData = &input;
    io.GetClipboardTextFn = [](void* data) -> const char* {
        KeyInput& in = *static_cast<KeyInput*>(data);
        const char* text = in.clipboard_get ? in.clipboard_get(in.clipboard_data) : nullptr;
        // ImGui gets a bare pointer, so the text is kept in `pasted`, valid until the next paste.
        in.pasted = to_box_text(in.wide, text ? text : "");
        return in.pasted.c_str();
    };
    io.SetClipboardTextFn = [](void* data, const char* text) {
        const KeyInput& in = *static_cast<const KeyInput*>(data);
        if (!in.clipboard_set) return;
        const ImGuiContext& g = *ImGui::GetCurrentContext();
        // Only text copied while a text box is active is in box form; other text is passed on
        // unchanged.
        const bool from_box = g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID;
        in.clipboard_set(in.clipboard_data, from_box ? from_box_text(in.wide, text).c_str() : text);
    };
}

bool input_event_waits(const KeyInput& input, const ImGuiIO& io, const InputEvent& event) {
    // ImGui keeps characters apart from key states, so text typed after Left in the same frame
    // would lose its place behind it.
    if (event.key == 0) return input.acting_key;
    if (!valid(io, event.key)) return false;
    // ImGui knows one set of modifiers per frame: if Ctrl went up in the frame of Ctrl+Left, it
    // would see a plain Left.
    if (input.acting_key && !same_mods(event.mods, input.acting_mods)) return true;
    // In the same way, text already fed must not be seen with a Ctrl that was pressed after it.
    if (input.text_fed && !same_commands(event.mods, input.text_mods)) return true;
    // Other releases pass, as feed_key postpones them itself where needed.
    if (!event.down || event.repeat) return input.acting_key && event.repeat && acting_press(event);
    // One acting press per frame, as ImGui cannot tell which of two came first.
    if (input.acting_key && acting_press(event)) return true;
    if (text_key(event.key, event.mods)) return false;  // its text is what counts, and that is in order
    // Pressed again before ImGui saw it go up: it would read as one long press.
    return contains(input.pressed_this_frame, event.key) || io.KeysDownDuration[event.key] >= 0.0f;
}

// Returns true while events are left, which need another frame; call it without an event to go on
// with them. After Left and then "a", Left is fed and "a" stays until begin_key_frame has cleared
// `acting_key`.
bool feed_input(KeyInput& input, ImGuiIO& io, std::optional<InputEvent> event) {
    if (event) input.waiting.push_back(std::move(*event));
    // Stops at the first event that waits, even if later ones could go, so that none overtakes
    // another.
    while (!input.waiting.empty() && !input_event_waits(input, io, input.waiting.front())) {
        const InputEvent e = std::move(input.waiting.front());
        input.waiting.pop_front();
        if (e.key == 0) feed_text(input, io, e.text);
        else feed_key(input, io, e.key, e.down, e.mods);
    }
    return !input.waiting.empty();
}

// A repeat of a held key sets it down again in feed_key; clearing it here keeps it from the
// widgets until its release.
void hide_consumed_keys(KeyInput& input, ImGuiIO& io) {
    for (const int key : input.held_consumed) {
        if (valid(io, key)) clear_key(io, key);
    }
}

bool take_ctrl_key(KeyInput& input, ImGuiIO& io, int key) {
    for (KeyPress& press : input.presses) {
        // The modifiers stored with the press count, not those in `io`, which later events may
        // have changed.
        if (press.key != key || press.consumed || !press.mods.ctrl) continue;
        press.consumed = true;
        if (valid(io, key)) clear_key(io, key);
        if (!contains(input.held_consumed, key)) input.held_consumed.push_back(key);
        return true;
    }
    return false;
}

// Takes them all, so that three presses in one frame report once and none is left for a later
// query. It ends because each round consumes one press.
bool take_all_ctrl_key(KeyInput& input, ImGuiIO& io, int key) {
    bool any = false;
    while (take_ctrl_key(input, io, key)) any = true;
    return any;
}

bool delete_shortcut_pressed(KeyInput& input, ImGuiIO& io) {
    // Backspace first: when both come in one frame the Delete presses stay for the widgets.
    if (take_all_ctrl_key(input, io, SDL_SCANCODE_BACKSPACE)) return true;
    return take_all_ctrl_key(input, io, SDL_SCANCODE_DELETE);
}

bool plain_key_pressed(const KeyInput& input, const ImGuiIO& io, int key) {
    // While a text box wants the keyboard, the key belongs to it.
    if (io.WantTextInput) return false;
    for (const KeyPress& press : input.presses) {
        const KeyMods& m = press.mods;
        // The press is not consumed: asking again in the same frame gives the same answer.
        if (press.key == key && !press.consumed && !m.ctrl && !m.shift && !m.alt && !m.super) return true;
    }
    return false;
}

}  // namespace qf
