#include "ui/key_input.h"

#include <SDL2/SDL_scancode.h>
#include <imgui.h>

#include <algorithm>

namespace qf {
namespace {

bool contains(const std::vector<int>& keys, int key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

void erase(std::vector<int>& keys, int key) { std::erase(keys, key); }

bool valid(const ImGuiIO& io, int key) { return key >= 0 && key < static_cast<int>(IM_ARRAYSIZE(io.KeysDown)); }

void clear_key(ImGuiIO& io, int key) {
    io.KeysDown[key] = false;
    io.KeysDownDuration[key] = -1.0f;
    io.KeysDownDurationPrev[key] = -1.0f;
}

}  // namespace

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

void begin_key_frame(KeyInput& input, ImGuiIO& io) {
    input.presses.clear();
    input.pressed_this_frame.clear();
    for (const int key : input.deferred_releases) {
        if (valid(io, key)) io.KeysDown[key] = false;
        erase(input.held_consumed, key);
    }
    input.deferred_releases.clear();
}

void feed_key(KeyInput& input, ImGuiIO& io, int key, bool down, KeyMods mods) {
    io.KeyCtrl = mods.ctrl;
    io.KeyShift = mods.shift;
    io.KeyAlt = mods.alt;
    io.KeySuper = mods.super;
    if (!valid(io, key)) return;
    if (down) {
        erase(input.deferred_releases, key);
        io.KeysDown[key] = true;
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

void hide_consumed_keys(KeyInput& input, ImGuiIO& io) {
    for (const int key : input.held_consumed) {
        if (valid(io, key)) clear_key(io, key);
    }
}

bool take_ctrl_key(KeyInput& input, ImGuiIO& io, int key) {
    for (KeyPress& press : input.presses) {
        if (press.key != key || press.consumed || !press.mods.ctrl) continue;
        press.consumed = true;
        if (valid(io, key)) clear_key(io, key);
        if (!contains(input.held_consumed, key)) input.held_consumed.push_back(key);
        return true;
    }
    return false;
}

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
    if (io.WantTextInput) return false;
    for (const KeyPress& press : input.presses) {
        const KeyMods& m = press.mods;
        if (press.key == key && !press.consumed && !m.ctrl && !m.shift && !m.alt && !m.super) return true;
    }
    return false;
}

}  // namespace qf
