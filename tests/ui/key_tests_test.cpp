// The two keyboard tests the pages ask: a plain key press, and the cleanup shortcut.
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include "support/headless_frame.h"
#include "ui/key_input.h"

namespace qf {
namespace {

constexpr KeyMods NONE{};
// The flags stand in the order Ctrl, Shift, Alt, as the cases below use them.
constexpr KeyMods CTRL{true, false, false, false};

struct Event {
    int key;
    bool down;
    KeyMods mods;
};

// Each case feeds all its events before the first question, as if they had arrived within one
// frame. Asking for the shortcut uses up the presses it matched, so the order of the questions is
// part of what is tested.
TEST(KeyTests, PlainKeysAndTheCleanupShortcutFromOneFramesEvents) {
    test::HeadlessFrame frame(true);
    ImGuiIO& io = ImGui::GetIO();
    constexpr int BACKSPACE = SDL_SCANCODE_BACKSPACE, DEL = SDL_SCANCODE_DELETE, RIGHT = SDL_SCANCODE_RIGHT,
                  LEFT = SDL_SCANCODE_LEFT;
    struct Case {
        const char* what;
        std::vector<Event> events;
        bool shortcut;            // delete_shortcut_pressed, asked once
        bool shortcut_again;      // asked a second time in the same frame
        int plain_key;
        bool plain;               // plain_key_pressed of plain_key, after the shortcut was asked
        bool delete_still_down;   // after the first ask, ImGui still sees Delete down for the widgets
    };
    // In the case with both keys, the first ask takes Backspace and leaves Delete down, the second
    // ask takes Delete, and the plain test then fails because Ctrl was held. A press counts even
    // when its release came in the same frame.
    const Case cases[] = {
        {"Ctrl+Backspace twice", {{BACKSPACE, true, CTRL}, {BACKSPACE, false, CTRL}, {BACKSPACE, true, CTRL}},
         true, false, BACKSPACE, false, false},
        {"Backspace alone", {{BACKSPACE, true, NONE}}, false, false, BACKSPACE, true, false},
        {"Ctrl+Delete", {{DEL, true, CTRL}}, true, false, DEL, false, false},
        {"both: Backspace taken, Delete left", {{DEL, true, CTRL}, {BACKSPACE, true, CTRL}}, true, true, DEL, false,
         true},
        {"Shift+Right", {{RIGHT, true, {false, true, false, false}}}, false, false, RIGHT, false, false},
        {"Alt+Right", {{RIGHT, true, {false, false, true, false}}}, false, false, RIGHT, false, false},
        {"Right, auto-repeated", {{RIGHT, true, NONE}, {RIGHT, true, NONE}}, false, false, RIGHT, true, false},
        {"Left pressed and released", {{LEFT, true, NONE}, {LEFT, false, NONE}}, false, false, LEFT, true, false},
        {"a release alone", {{LEFT, false, NONE}}, false, false, LEFT, false, false},
    };
    for (const Case& c : cases) {
        KeyInput keys;
        // The io object is shared by all cases while keys starts new in each, so a Delete left
        // down by one case would spoil the check in the next.
        for (int k = 0; k < 512; ++k) io.KeysDown[k] = false;
        for (const Event& e : c.events) feed_key(keys, io, e.key, e.down, e.mods);
        EXPECT_EQ(delete_shortcut_pressed(keys, io), c.shortcut) << c.what;
        // Must stand between the two asks, since the second one may take the Delete that the first
        // left.
        EXPECT_EQ(io.KeysDown[DEL], c.delete_still_down) << c.what;
        EXPECT_EQ(delete_shortcut_pressed(keys, io), c.shortcut_again) << c.what;
        EXPECT_EQ(plain_key_pressed(keys, io, c.plain_key), c.plain) << c.what;
    }
}

TEST(KeyTests, NoPlainKeyWhileATextFieldHasTheKeys) {
    test::HeadlessFrame frame(true);
    ImGuiIO& io = ImGui::GetIO();
    KeyInput keys;
    feed_key(keys, io, SDL_SCANCODE_ESCAPE, true, NONE);
    // The refused question must not use up the press: once the flag is cleared, the same Escape is
    // still there to be found.
    io.WantTextInput = true;
    EXPECT_FALSE(plain_key_pressed(keys, io, SDL_SCANCODE_ESCAPE));
    io.WantTextInput = false;
    EXPECT_TRUE(plain_key_pressed(keys, io, SDL_SCANCODE_ESCAPE));
}

}  // namespace
}  // namespace qf
