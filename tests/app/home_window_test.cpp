// The home screen in the real program under a virtual X server, driven by real pointer
// presses and releases: a folder added through a stand-in folder picker that answers after a
// second gets a card, its scan shows the rings page, and "‹ Disks" brings back the home screen
// where the card now carries its scan's preview ring. With a desktop portal on the session
// bus, "Add folder…" asks it (over the window) and stays dimmed until it answers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include "support/fixture_tree.h"
#include "support/recording_program.h"
#include "support/stand_in_portal.h"
#include "support/temp_dir.h"
#include "virtual_screen.h"

namespace qf {
namespace {

using test::grab;
using test::Rgb;
using test::run_command;
using test::Screen;
using test::shell_quote;
using test::TempDir;
using test::VirtualDisplay;

template <class Found>
bool screen_until(Screen& screen, const std::filesystem::path& work, Found found) {
    for (int i = 0; i < 300; ++i) {
        if (grab(screen, work / "screen.rgb") && found(screen)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

void click(const std::string& display, int x, int y) {
    run_command("DISPLAY=" + display + " xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                " sleep 0.2 mousedown 1 sleep 0.15 mouseup 1 sleep 0.2 mousemove 5 5");
}

// Clicks at (x, y) until `found` holds, at most three times: a loaded machine may draw the
// frame that takes the click late.
template <class Found>
bool click_until(Screen& screen, const std::filesystem::path& work, int x, int y, Found found) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        click(screen.display, x, y);
        for (int i = 0; i < 100; ++i) {
            if (grab(screen, work / "screen.rgb") && found(screen)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    return false;
}

// Pixels of a saturated colour (a ring segment) in a square around (x, y).
int coloured_pixels(const Screen& s, int x, int y, int half) {
    int n = 0;
    for (int yy = y - half; yy <= y + half; ++yy)
        for (int xx = x - half; xx <= x + half; ++xx) {
            const Rgb p = s.at(xx, yy);
            n += std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 40;
        }
    return n;
}

// The real program on a virtual screen with a private HOME, `bin` first on PATH and the
// session bus at `bus_address`; ended (and its exit status read) by `stop`.
struct RunningProgram {
    std::filesystem::path work;
    std::string subshell;
    std::string window;  // the X11 window id, in decimal as xdotool writes it

    void start(const VirtualDisplay& x, const std::string& bus_address) {
        const std::filesystem::path config = work / "config";
        std::filesystem::create_directories(config);
        subshell = run_command(
            "(DISPLAY=" + x.display + " PATH=" + shell_quote((work / "bin").string()) + ":$PATH HOME=" +
            shell_quote(work.string()) + " XDG_CONFIG_HOME=" + shell_quote(config.string()) +
            " DBUS_SESSION_BUS_ADDRESS=" + shell_quote(bus_address) + " LANGUAGE=en LC_ALL=C.UTF-8 " +
            shell_quote(QUENFARL_EXE) + " >/dev/null 2>&1; echo $? >" + shell_quote((work / "status").string()) +
            ") >/dev/null 2>&1 & echo $!");
        for (int i = 0; i < 300 && window.empty(); ++i) {
            window = run_command("DISPLAY=" + x.display +
                                 " xdotool search --onlyvisible --name '^Quenfarl$' 2>/dev/null | head -1");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!window.empty() && window.back() == '\n') window.pop_back();
    }
    // Ends the program; its exit status.
    std::string stop() {
        run_command("pkill -TERM -P " + subshell + " 2>/dev/null; true");
        std::string code;
        for (int i = 0; i < 100 && code.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::ifstream in(work / "status");
            std::getline(in, code);
        }
        return code;
    }
};

// The disk card of "/" with its usage ring: the track, lighter than the section's fill.
bool disk_card_shown(const Screen& s, int ox, int oy) {
    const Rgb track = s.at(ox + 290, oy + 169);
    return track.r > 40 && track.r < 70;
}

// The scan button in the accent colour: something is ticked.
bool scan_button_lit(const Screen& s, int ox, int oy) {
    const Rgb button = s.at(ox + 1025, oy + 411);
    return button.r > 200 && button.g < 120;
}

TEST(HomeWindow, AFolderAddedThroughThePickerIsScannedAndItsCardShowsThePreview) {
    ASSERT_EQ(run_command("command -v xdotool | wc -l"), "1\n");
    TempDir work;
    TempDir fixture;
    fixture.write_file("big/a.bin", std::string(300000, 'a'));
    fixture.write_file("small/b.bin", std::string(100000, 'b'));
    // The picker answers after a second; the window keeps drawing meanwhile.
    test::write_stand_in_program(work.path / "bin", "zenity", "sleep 1\nprintf '%s\\n' " + shell_quote(fixture.path.string()) + "\n");
    VirtualDisplay x(work.path);
    ASSERT_FALSE(x.display.empty());
    RunningProgram program;
    program.work = work.path;
    program.start(x, "unix:path=" + (work.path / "no-bus").string());
    ASSERT_FALSE(program.window.empty());
    const int ox = (x.width - 1360) / 2, oy = (x.height - 860) / 2;
    Screen screen = x.screen();
    const std::filesystem::path out = std::filesystem::path(QUENFARL_EXE).parent_path().parent_path().parent_path();
    ASSERT_TRUE(screen_until(screen, work.path, [&](const Screen& s) { return disk_card_shown(s, ox, oy); }));
    run_command("import -display " + x.display + " -window root " + shell_quote((out / "home_window_start.png").string()));
    // "Add folder…"; its card, ticked: the scan button turns to the accent colour.
    ASSERT_TRUE(
        click_until(screen, work.path, ox + 1035, oy + 274, [&](const Screen& s) { return scan_button_lit(s, ox, oy); }));
    // "Scan 1 folder"; the rings page: the chart's first ring above its centre.
    ASSERT_TRUE(click_until(screen, work.path, ox + 1025, oy + 411,
                            [&](const Screen& s) { return coloured_pixels(s, ox + 490, oy + 355, 30) > 200; }));
    EXPECT_TRUE(grab_when_still(screen, work.path / "screen.rgb"));
    // "‹ Disks"
    ASSERT_TRUE(click_until(screen, work.path, ox + 70, oy + 26,
                            [&](const Screen& s) { return coloured_pixels(s, ox + 299, oy + 339, 14) > 20; }))
        << "the folder card's ring shows the scan's preview";
    run_command("import -display " + x.display + " -window root " + shell_quote((out / "home_window_preview.png").string()));
    EXPECT_EQ(program.stop(), "0");
    // The added folder is stored as a recent folder.
    const std::string stored =
        run_command("cat " + shell_quote((work.path / "config").string()) + "/Quenfarl/* 2>/dev/null");
    EXPECT_NE(stored.find(fixture.path.filename().string()), std::string::npos);
}

TEST(HomeWindow, AddFolderAsksTheDesktopPortalOverTheWindowAndWaitsWithTheButtonDimmed) {
    ASSERT_EQ(run_command("command -v xdotool | wc -l"), "1\n");
    TempDir work;
    TempDir fixture;
    fixture.write_file("photos/a.jpg", std::string(1000, 'a'));
    const auto zenity = test::write_recording_program(work.path / "bin", "zenity", 1);
    test::PrivateBus bus;
    ASSERT_FALSE(bus.address.empty());
    // The portal's dialog stays open for five seconds; the window keeps drawing meanwhile.
    test::StandInPortal portal(bus.address, test::PortalMode::Choose, {test::file_uri(fixture.path / "photos")},
                               std::chrono::milliseconds(5000));
    ASSERT_TRUE(portal.owned);
    VirtualDisplay x(work.path);
    ASSERT_FALSE(x.display.empty());
    RunningProgram program;
    program.work = work.path;
    program.start(x, bus.address);
    ASSERT_FALSE(program.window.empty());
    const int ox = (x.width - 1360) / 2, oy = (x.height - 860) / 2;
    Screen screen = x.screen();
    const std::filesystem::path out = std::filesystem::path(QUENFARL_EXE).parent_path().parent_path().parent_path();
    ASSERT_TRUE(screen_until(screen, work.path, [&](const Screen& s) { return disk_card_shown(s, ox, oy); }));
    const Rgb add_before = screen.at(ox + 1090, oy + 274);
    click(x.display, ox + 1035, oy + 274);
    const auto asked = [&] {
        std::lock_guard guard(portal.lock);
        return portal.calls;
    };
    for (int i = 0; i < 100 && asked() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(asked(), 1);
    // While the dialog is open "Add folder…" is dimmed: its fill differs from the enabled one.
    ASSERT_TRUE(grab(screen, work.path / "screen.rgb"));
    const Rgb add_while_open = screen.at(ox + 1090, oy + 274);
    run_command("import -display " + x.display + " -window root " + shell_quote((out / "home_window_picking.png").string()));
    EXPECT_FALSE(Screen::near(add_while_open, add_before, 3)) << "Add folder… is dimmed";
    EXPECT_FALSE(scan_button_lit(screen, ox, oy)) << "nothing chosen yet";
    // The answer: the chosen folder's card, ticked, and the button as before.
    ASSERT_TRUE(screen_until(screen, work.path, [&](const Screen& s) { return scan_button_lit(s, ox, oy); }));
    EXPECT_TRUE(Screen::near(screen.at(ox + 1090, oy + 274), add_before, 3));
    run_command("import -display " + x.display + " -window root " + shell_quote((out / "home_window_portal_chosen.png").string()));
    {
        std::lock_guard guard(portal.lock);
        char parent[64];
        std::snprintf(parent, sizeof parent, "x11:%lx", std::stoul(program.window));
        EXPECT_EQ(portal.parent, parent) << "the dialog is the window's";
        EXPECT_EQ(portal.title, "Add folders");
        EXPECT_TRUE(portal.directory);
        EXPECT_TRUE(portal.multiple);
    }
    EXPECT_FALSE(test::recorded_arguments(zenity)) << "zenity is not asked when the portal answers";
    EXPECT_EQ(program.stop(), "0");
}

}  // namespace
}  // namespace qf
