// Every screen by keys alone, through whole frames of the application on a headless context:
// the controls Tab visits on each screen (listed by name, in order), Space and Enter acting on
// them, Escape giving the keys back to the chart, and the chart's menu opened from the keyboard
// with the arrows moving inside it and never the chart behind it.
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app_frame.h"
#include "cleanup/protection.h"
#include "cleanup/queue_changes.h"
#include "settings/text_lookup.h"
#include "support/recording_program.h"
#include "support/temp_dir.h"
#include "ui/focus_path.h"

namespace qf::keyboard_frames_test {

using qf::test::HeadlessFrame;
using qf::test::TempDir;

constexpr KeyMods NONE{};
constexpr KeyMods SHIFT{false, true, false, false};
constexpr KeyMods CTRL{true, false, false, false};

struct KeyboardFrames : ::testing::Test {
    HeadlessFrame frame;
    TempDir dir;
    TempDir bin;
    qf::test::RecordingProgram zenity = qf::test::write_recording_program(bin.path, "zenity", 1);
    qf::test::EnvGuard path{"PATH", (bin.path.string() + ":" + std::getenv("PATH")).c_str()};
    qf::test::EnvGuard no_bus{"DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (bin.path / "no-bus").string()).c_str()};
    std::filesystem::path folder;
    std::unique_ptr<App> app;
    double now = 1.0;

    void SetUp() override {
        folder = dir.make_dir("photos");
        dir.write_file("photos/big.bin", std::string(300000, 'x'));
        dir.write_file("photos/small.txt", std::string(1000, 'y'));
        dir.make_dir("photos/trips");
        dir.write_file("photos/trips/one.jpg", std::string(120000, 'z'));
        app = qf::test::headless_app({folder.string()});
        ASSERT_TRUE(qf::test::frames_until(*app, [&] { return app->view.showing_rings && app->view.current_scan; }));
        // The chart has come in and laid out its rings.
        for (int i = 0; i < 40; ++i) step();
    }
    void step() { qf::test::app_frame(*app, now += 0.05); }
    // A key pressed and released, in one frame as a quick tap arrives, then a frame to show it.
    void tap(int key, KeyMods mods = NONE) {
        ImGuiIO& io = ImGui::GetIO();
        feed_key(app->ui.keys, io, key, true, mods);
        feed_key(app->ui.keys, io, key, false, mods);
        step();
        step();
    }
    static std::string focused() {
        for (const FocusStop& s : focus_order())
            if (has_focus(s.id)) return s.name;
        return {};
    }
    // Tab from where the focus is until the first control comes round again: the names met.
    std::vector<std::string> walk() {
        std::vector<std::string> met;
        tap(SDL_SCANCODE_TAB);
        const ImGuiID first = GImGui->NavId;
        met.push_back(focused());
        for (int i = 0; i < 200; ++i) {
            tap(SDL_SCANCODE_TAB);
            if (GImGui->NavId == first) break;
            met.push_back(focused());
        }
        return met;
    }
    // Tab until the focus is on the control called `name`.
    bool tab_to(const std::string& name) {
        for (int i = 0; i < 200; ++i) {
            if (focused() == name) return true;
            tap(SDL_SCANCODE_TAB);
        }
        return false;
    }
    static std::ptrdiff_t place(const std::vector<std::string>& met, const std::string& name) {
        const auto at = std::find(met.begin(), met.end(), name);
        return at == met.end() ? -1 : at - met.begin();
    }
    static bool popup_open() { return GImGui->OpenPopupStack.Size > 0; }
};

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += "[" + n + "] ";
    return out;
}

TEST_F(KeyboardFrames, TheRingsPageIsWalkedTopBarPageSidePanelCleanupPanel) {
    // One item queued, so the cleanup panel has its buttons.
    tap(SDL_SCANCODE_RIGHT);
    ASSERT_TRUE(app->view.chart_selection);
    tap(SDL_SCANCODE_DELETE, CTRL);
    // The queue takes the item once a worker has checked it.
    ASSERT_TRUE(qf::test::frames_until(*app, [&] { return !app->home.scans[0].cleanup_queue.empty(); }));
    const std::string back = "\u2039 " + tr_current("home.disks");
    std::vector<std::string> met = walk();
    // The walk starts after the chart, where the focus rests; read it from the top bar on.
    const auto top = std::find(met.begin(), met.end(), back);
    ASSERT_NE(top, met.end()) << joined(met);
    std::rotate(met.begin(), top, met.end());
    std::cout << "rings page: " << joined(met) << "\n";
    const std::string search = tr_current("filter.search");
    const std::string show = tr_current("reveal.explorer");
    const std::string copy = tr_current("details.copy_path");
    const std::string dupes = tr_current("dupes.find");
    const std::string review = tr_args_current("cleanup.review_move", {"trash", trash_display_name()});
    const std::string clear = tr_current("cleanup.clear");
    // Reading order: the top bar, the page (filters, search, the chart), the side panel (its
    // rows and actions), then the cleanup panel.
    const std::vector<std::string> order = {back, search, show, copy, dupes};
    std::ptrdiff_t last = -1;
    for (const std::string& name : order) {
        const std::ptrdiff_t at = place(met, name);
        EXPECT_GT(at, last) << name << " in " << joined(met);
        last = std::max(last, at);
    }
    // The cleanup panel's two buttons come last.
    EXPECT_GT(place(met, review), last);
    EXPECT_GT(place(met, clear), last);
    // The chart is a stop between the search field and the side panel.
    const auto chart = std::find_if(met.begin(), met.end(), [](const std::string& n) { return n.starts_with("Disk usage rings"); });
    ASSERT_NE(chart, met.end()) << joined(met);
    EXPECT_GT(chart - met.begin(), place(met, search));
    EXPECT_LT(chart - met.begin(), place(met, show));
}

TEST_F(KeyboardFrames, EnterActsOnTheFocusedControlAndEscapeGivesTheKeysBackToTheChart) {
    ASSERT_TRUE(tab_to(tr_current("details.copy_path")));
    // With the focus on a button the arrows leave the chart alone.
    const auto selection = app->view.chart_selection;
    const std::uint32_t zoom = app->view.focus;
    tap(SDL_SCANCODE_RIGHT);
    tap(SDL_SCANCODE_DOWN);
    EXPECT_EQ(app->view.chart_selection, selection);
    EXPECT_EQ(app->view.focus, zoom);
    // Escape puts the focus back on the chart, whose arrows work again.
    tap(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(has_focus(start_stop()));
    tap(SDL_SCANCODE_RIGHT);
    EXPECT_TRUE(app->view.chart_selection);
    // Shift+Tab goes back the way Tab came; Enter on "‹ Disks" goes to the home screen.
    const std::string back = "\u2039 " + tr_current("home.disks");
    for (int i = 0; i < 50 && focused() != back; ++i) tap(SDL_SCANCODE_TAB, SHIFT);
    ASSERT_EQ(focused(), back);
    tap(SDL_SCANCODE_RETURN);
    EXPECT_FALSE(app->view.showing_rings);
}

TEST_F(KeyboardFrames, TheMenuKeyAndShiftF10OpenTheMenuAndItsArrowsLeaveTheChartAlone) {
    for (const auto& [key, mods] : {std::pair{SDL_SCANCODE_APPLICATION, NONE}, std::pair{SDL_SCANCODE_F10, SHIFT}}) {
        SCOPED_TRACE(key);
        tap(SDL_SCANCODE_RIGHT);
        ASSERT_TRUE(app->view.chart_selection);
        const auto selection = app->view.chart_selection;
        const std::uint32_t zoom = app->view.focus;
        tap(key, mods);
        ASSERT_TRUE(popup_open());
        EXPECT_EQ(app->view.menu_target, selection);
        // Down moves inside the menu: the menu stays, the chart neither zooms nor selects.
        tap(SDL_SCANCODE_DOWN);
        tap(SDL_SCANCODE_DOWN);
        EXPECT_TRUE(popup_open());
        ASSERT_NE(GImGui->NavWindow, nullptr);
        EXPECT_TRUE(GImGui->NavWindow->Flags & ImGuiWindowFlags_Popup);
        EXPECT_NE(GImGui->NavId, 0u);
        EXPECT_EQ(app->view.focus, zoom);
        EXPECT_EQ(app->view.chart_selection, selection);
        // Escape closes the menu first, and only the menu; the chart has its keys again.
        tap(SDL_SCANCODE_ESCAPE);
        EXPECT_FALSE(popup_open());
        EXPECT_EQ(app->view.chart_selection, selection);
        EXPECT_EQ(app->view.focus, zoom);
        tap(SDL_SCANCODE_LEFT);
        EXPECT_NE(app->view.chart_selection, selection);
    }
}

TEST_F(KeyboardFrames, TheHomeScreenIsWalkedAndItsButtonsAnswerEnter) {
    app->view.showing_rings = false;
    step();
    // A queued item puts the cleanup card on the home screen.
    queue_append(app->home.scans[0], 1);
    step();
    const std::vector<std::string> met = walk();
    std::cout << "home: " << joined(met) << "\n";
    for (const std::string& name : {tr_current("home.refresh"), tr_current("home.add_folder"),
                                    tr_current("home.view_scan"), tr_current("home.forget"), tr_current("cleanup.clear"),
                                    tr_current("home.scan")})
        EXPECT_GE(place(met, name), 0) << name << " in " << joined(met);
    EXPECT_TRUE(std::any_of(met.begin(), met.end(), [&](const std::string& n) { return n.starts_with("Review"); }))
        << joined(met);
    // View scan by Enter opens the chart.
    ASSERT_TRUE(tab_to(tr_current("home.view_scan")));
    tap(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(app->view.showing_rings);
}

}  // namespace qf::keyboard_frames_test
