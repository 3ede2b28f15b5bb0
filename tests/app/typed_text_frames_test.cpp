// Keys and text reaching the search box the way the window delivers them: a whole burst of
// events between two frames (a quick Ctrl+A, three quick pastes), and text beyond 16 bits
// (emoji) typed or pasted, which must search for exactly what was typed.
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "app/app_frame.h"
#include "core/glyph_slot.h"
#include "core/tree_query.h"
#include "core/unicode_text.h"
#include "settings/current_language_guard.h"
#include "support/temp_dir.h"

namespace qf::typed_text_frames_test {
namespace {

using test::app_frame;
using test::frames_until;
using test::headless_app;
using test::HeadlessFrame;
using test::TempDir;

constexpr KeyMods NONE{};
constexpr KeyMods CTRL{true, false, false, false};
constexpr KeyMods SHIFT{false, true, false, false};

const std::string GRIN = "\xF0\x9F\x98\x80";  // U+1F600

std::string blocks(int n) { return std::string(static_cast<std::size_t>(n) * 4096, 'x'); }

struct TypedText : ::testing::Test {
    test::CurrentLanguageGuard english{Language::En};
    TempDir dir;
    HeadlessFrame frame;
    std::unique_ptr<App> app;
    double now = 1.0;

    TypedText() {
        dir.write_file("fx/party" + GRIN + GRIN + ".png", blocks(4));
        dir.write_file("fx/smile" + GRIN + ".png", blocks(3));
        dir.write_file("fx/bad\xFF\xFE.bin", blocks(6));  // not UTF-8
        dir.write_file("fx/rerere.txt", blocks(2));
        dir.write_file("fx/rere.txt", blocks(1));
        dir.write_file("fx/xq3.dat", blocks(1));
        app = headless_app({(dir.path / "fx").string()});
        app->settings.anim_secs = 0;
        wrap_box_clipboard(ImGui::GetIO(), app->ui.keys);
        EXPECT_TRUE(frames_until(*app, [&] { return !app->home.scan_job && app->view.showing_rings; }));
        step();
        // Ctrl+F puts the keyboard in the search box.
        deliver({key(SDL_SCANCODE_LCTRL, true, CTRL), key(SDL_SCANCODE_F, true, CTRL), key(SDL_SCANCODE_F, false, CTRL),
                 key(SDL_SCANCODE_LCTRL, false, NONE)});
    }
    ~TypedText() override {
        // The names' emoji are baked on a worker: let it finish, so no build outlives the test.
        (void)frames_until(*app, [&] { return !app->font_rebuild.pending; });
        ImGui::GetIO().ClipboardUserData = nullptr;
    }

    void step(double dt = 0.05) { app_frame(*app, now += dt); }
    static InputEvent key(int k, bool down, KeyMods mods) { return {k, down, false, mods, {}}; }
    static InputEvent text(std::string t) { return {0, false, false, NONE, std::move(t)}; }
    // A chord as `xdotool key` sends it: every press and release at once.
    static std::vector<InputEvent> chord(int k, KeyMods mods = CTRL) {
        const int modifier = mods.ctrl ? SDL_SCANCODE_LCTRL : SDL_SCANCODE_LSHIFT;
        return {key(modifier, true, mods), key(k, true, mods), key(k, false, mods), key(modifier, false, NONE)};
    }
    // A capital letter or digit typed: its key and its text.
    static std::vector<InputEvent> typed(char c) {
        const bool upper = c >= 'A' && c <= 'Z';
        const int k = upper ? SDL_SCANCODE_A + (c - 'A') : (c == '0' ? SDL_SCANCODE_0 : SDL_SCANCODE_1 + (c - '1'));
        const KeyMods m = upper ? SHIFT : NONE;
        std::vector<InputEvent> out;
        if (upper) out.push_back(key(SDL_SCANCODE_LSHIFT, true, SHIFT));
        out.insert(out.end(), {key(k, true, m), text(std::string(1, c)), key(k, false, m)});
        if (upper) out.push_back(key(SDL_SCANCODE_LSHIFT, false, NONE));
        return out;
    }
    // Every event handed over between two frames, as the window does, then frames until all
    // went in and the search ran.
    void deliver(const std::vector<InputEvent>& events) {
        ImGuiIO& io = ImGui::GetIO();
        for (const InputEvent& e : events) feed_input(app->ui.keys, io, e);
        for (int i = 0; i < 60 && (!app->ui.keys.waiting.empty() || !app->ui.keys.deferred_releases.empty()); ++i) {
            step();
            feed_input(app->ui.keys, io);
        }
        step();
        step(0.2);  // past the pause after typing
        step();
    }
    std::vector<std::string> result_names() const {
        std::vector<std::string> names;
        for (const std::uint32_t n : app->panels.search.results)
            names.push_back(std::string(app->home.scans[0].tree->nodes[n].name.view()));
        return names;
    }
};

std::vector<InputEvent> joined(std::initializer_list<std::vector<InputEvent>> parts) {
    std::vector<InputEvent> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(TypedText, QuickCtrlAThenTypingReplacesTheTextEachTime) {
    deliver({text("song")});
    ASSERT_EQ(app->panels.search.query, "song");
    // Three times, all in one burst: Ctrl+A, then two characters.
    std::vector<std::vector<InputEvent>> burst;
    for (const char n : {'1', '2', '3'}) {
        burst.push_back(chord(SDL_SCANCODE_A));
        burst.push_back(typed('Q'));
        burst.push_back(typed(n));
    }
    std::vector<InputEvent> events;
    for (const auto& p : burst) events.insert(events.end(), p.begin(), p.end());
    deliver(events);
    EXPECT_EQ(app->panels.search.query, "Q3");
    EXPECT_EQ(result_names(), std::vector<std::string>{"xq3.dat"});
}

TEST_F(TypedText, ThreeQuickPastesPasteThreeTimes) {
    ImGui::SetClipboardText("re");
    deliver(joined({chord(SDL_SCANCODE_V), chord(SDL_SCANCODE_V), chord(SDL_SCANCODE_V)}));
    EXPECT_EQ(app->panels.search.query, "rerere");
    EXPECT_EQ(result_names(), std::vector<std::string>{"rerere.txt"});
}

TEST_F(TypedText, TypedEmojiSearchForThemselvesAndNeverForBytesThatAreNotText) {
    deliver({text(GRIN + GRIN)});
    EXPECT_EQ(app->panels.search.query, GRIN + GRIN);
    EXPECT_EQ(result_names(), std::vector<std::string>{"party" + GRIN + GRIN + ".png"});
    // The box holds them on their atlas slots, and the atlas is asked to bake them.
    std::string slot;
    append_utf8(slot, glyph_slot(0x1F600));
    EXPECT_EQ(app->panels.search.box_text, slot + slot);
    EXPECT_TRUE(app->ui.name_glyphs.contains(0x1F600));

    // Backspace takes one emoji away, whole.
    deliver({key(SDL_SCANCODE_BACKSPACE, true, NONE), key(SDL_SCANCODE_BACKSPACE, false, NONE)});
    EXPECT_EQ(app->panels.search.query, GRIN);
    EXPECT_EQ(result_names(), (std::vector<std::string>{"party" + GRIN + GRIN + ".png", "smile" + GRIN + ".png"}));
}

TEST_F(TypedText, PastedCharactersBeyondSixteenBitsStayWholeBothWays) {
    // An emoji, a letter beyond 16 bits that has no atlas slot (U+1D49C) and a private-use
    // character of the text itself.
    const std::string wide = GRIN + "\xF0\x9D\x92\x9C" + "\xEE\x80\x80";
    app->ui.keys.clipboard_set(app->ui.keys.clipboard_data, wide.c_str());  // as another program would
    deliver(chord(SDL_SCANCODE_V));
    EXPECT_EQ(app->panels.search.query, wide);
    // Copied out of the box again, the clipboard gets the real characters.
    ImGui::SetClipboardText("");
    deliver(joined({chord(SDL_SCANCODE_A), chord(SDL_SCANCODE_C)}));
    const KeyInput& keys = app->ui.keys;
    EXPECT_EQ(std::string(keys.clipboard_get(keys.clipboard_data)), wide);
}

}  // namespace
}  // namespace qf::typed_text_frames_test
