// The home screen in the real program under a virtual X server, driven by real pointer
// presses and releases: a folder added through a stand-in folder picker that answers after a
// second gets a card, its scan shows the rings page, and "‹ Disks" brings back the home screen
// where the card now carries its scan's preview ring.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/fixture_tree.h"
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

TEST(HomeWindow, AFolderAddedThroughThePickerIsScannedAndItsCardShowsThePreview) {
    ASSERT_EQ(run_command("command -v xdotool | wc -l"), "1\n");
    TempDir work;
    TempDir fixture;
    fixture.write_file("big/a.bin", std::string(300000, 'a'));
    fixture.write_file("small/b.bin", std::string(100000, 'b'));
    // The picker answers after a second; the window keeps drawing meanwhile.
    test::write_stand_in_program(work.path / "bin", "zenity", "sleep 1\nprintf '%s\\n' " + shell_quote(fixture.path.string()) + "\n");
    const std::filesystem::path config = work.path / "config";
    std::filesystem::create_directories(config);
    VirtualDisplay x(work.path);
    ASSERT_FALSE(x.display.empty());
    const std::string status = (work.path / "status").string();
    const std::string subshell = run_command(
        "(DISPLAY=" + x.display + " PATH=" + shell_quote((work.path / "bin").string()) + ":$PATH HOME=" +
        shell_quote(work.path.string()) + " XDG_CONFIG_HOME=" + shell_quote(config.string()) +
        " LANGUAGE=en LC_ALL=C.UTF-8 " + shell_quote(QUENFARL_EXE) + " >/dev/null 2>&1; echo $? >" +
        shell_quote(status) + ") >/dev/null 2>&1 & echo $!");
    std::string window;
    for (int i = 0; i < 300 && window.empty(); ++i) {
        window = run_command("DISPLAY=" + x.display + " xdotool search --onlyvisible --name '^Quenfarl$' 2>/dev/null | head -1");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(window.empty());
    const int ox = (x.width - 1360) / 2, oy = (x.height - 860) / 2;
    Screen screen = x.screen();
    const std::filesystem::path out = std::filesystem::path(QUENFARL_EXE).parent_path().parent_path().parent_path();
    // The disk card of "/" with its usage ring: the track, lighter than the section's fill.
    ASSERT_TRUE(screen_until(screen, work.path, [&](const Screen& s) {
        const Rgb track = s.at(ox + 290, oy + 169);
        return track.r > 40 && track.r < 70;
    }));
    run_command("import -display " + x.display + " -window root " + shell_quote((out / "home_window_start.png").string()));
    // "Add folder…"; its card, ticked: the scan button turns to the accent colour.
    ASSERT_TRUE(click_until(screen, work.path, ox + 1035, oy + 274, [&](const Screen& s) {
        const Rgb button = s.at(ox + 1025, oy + 411);
        return button.r > 200 && button.g < 120;
    }));
    // "Scan 1 folder"; the rings page: the chart's first ring above its centre.
    ASSERT_TRUE(click_until(screen, work.path, ox + 1025, oy + 411,
                            [&](const Screen& s) { return coloured_pixels(s, ox + 490, oy + 355, 30) > 200; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    // "‹ Disks"
    ASSERT_TRUE(click_until(screen, work.path, ox + 70, oy + 26,
                            [&](const Screen& s) { return coloured_pixels(s, ox + 299, oy + 339, 14) > 20; }))
        << "the folder card's ring shows the scan's preview";
    run_command("import -display " + x.display + " -window root " + shell_quote((out / "home_window_preview.png").string()));
    const std::string code = test::close_and_status(subshell, status);
    EXPECT_EQ(code, "0");
    // The added folder is stored as a recent folder.
    const std::string stored = run_command("cat " + shell_quote(config.string()) + "/Quenfarl/* 2>/dev/null");
    EXPECT_NE(stored.find(fixture.path.filename().string()), std::string::npos);
}

}  // namespace
}  // namespace qf
