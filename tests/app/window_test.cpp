// The real program in its window under a virtual X server: it scans a fixture folder given
// on its command line, the finished scan's notice shows, and the window can be looked at in
// the screenshot kept beside the build.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/fixture_tree.h"
#include "support/temp_dir.h"
#include "virtual_screen.h"

namespace qf {
namespace {

using test::run_command;
using test::shell_quote;
using test::TempDir;

using test::grab;
using test::Rgb;
using test::Screen;
using test::VirtualDisplay;

constexpr int SCREEN_W = 1600, SCREEN_H = 1000;

struct WindowRun {
    Screen screen;
    std::string title;
    std::string exit_status;
};

// Starts the program on `folder` with `language`, waits for the notice colour, keeps the
// screenshot as `png` and closes the window.
WindowRun run_window(const std::filesystem::path& folder, const std::string& language, const std::filesystem::path& png,
               const TempDir& work) {
    WindowRun run;
    VirtualDisplay x(work.path);
    EXPECT_FALSE(x.display.empty()) << "no virtual display";
    if (x.display.empty()) return run;
    run.screen = x.screen();
    // As root every folder is readable; the program runs as nobody so the fixture's closed
    // folder really cannot be read.
    const std::string as_user = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const std::string status_file = (work.path / "status").string();
    std::filesystem::remove(status_file);
    // The program saves its storage on close: into the test's own folder, writable by nobody.
    const std::filesystem::path config = work.path / "config";
    std::filesystem::create_directories(config);
    ::chmod(config.c_str(), 0777);
    ::chmod(work.path.c_str(), 0755);
    const std::string app_pid =
        run_command("(DISPLAY=" + x.display + " HOME=/tmp XDG_CONFIG_HOME=" + shell_quote(config.string()) + " LANGUAGE=" + language + " LC_ALL=C.UTF-8 " + as_user +
                    shell_quote(QUENFARL_EXE) + " " + shell_quote(folder.string()) + " >/dev/null 2>&1; echo $? >" +
                    shell_quote(status_file) + ") >/dev/null 2>&1 & echo $!");
    const std::filesystem::path raw = work.path / "screen.rgb";
    for (int i = 0; i < 300; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (grab(run.screen, raw) && run.screen.count({230, 150, 60}, 40) >= 60) break;
    }
    run_command("import -display " + x.display + " -window root " + shell_quote(png.string()) + " 2>/dev/null");
    run.title = run_command("for w in $(xwininfo -display " + x.display +
                            " -root -children | grep -o '0x[0-9a-f]*'); do xprop -display " + x.display +
                            " -id $w WM_NAME 2>/dev/null; done | grep -o '\"Quenfarl\"' | head -1");
    // SIGTERM is the window system's "close": the program ends as when the window is closed.
    run_command("pkill -TERM -P " + app_pid + " 2>/dev/null; true");
    for (int i = 0; i < 100 && run.exit_status.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ifstream in(status_file);
        std::getline(in, run.exit_status);
    }
    return run;
}

TEST(Window, TheProgramScansItsFolderArgumentAndShowsTheOutcome) {
    ASSERT_EQ(run_command("for p in Xvfb import xwininfo xprop setpriv; do command -v $p; done | wc -l"), "5\n")
        << "scripts/install-deps installs the X tools";
    TempDir work;
    TempDir fixture;
    fixture.write_file("docs/report.txt", std::string(20000, 'r'));
    fixture.write_file("photos/a.jpg", std::string(90000, 'p'));
    fixture.make_dir("closed/inner");
    ::chmod((fixture.path / "closed").c_str(), 0);
    ::chmod(fixture.path.c_str(), 0755);
    const std::filesystem::path out_dir = std::filesystem::path(QUENFARL_EXE).parent_path().parent_path().parent_path();

    for (const std::string language : {"en", "ja"}) {
        const std::filesystem::path png = out_dir / ("window_test_" + language + ".png");
        const WindowRun run = run_window(fixture.path, language, png, work);
        ASSERT_FALSE(run.screen.pixels.empty()) << language;
        EXPECT_EQ(run.title, "\"Quenfarl\"\n") << language;
        // The notice "1 folder couldn't be read." (or its Japanese) in the home screen's
        // notice colour; more glyph pixels in Japanese than in a blank line.
        EXPECT_GE(run.screen.count({230, 150, 60}, 40), 60) << language;
        // The window is centred on the 1600 x 1000 screen: top bar, then the central area.
        const Rgb top = run.screen.at(SCREEN_W / 2, (SCREEN_H - 860) / 2 + 10);
        const Rgb centre = run.screen.at(SCREEN_W / 2, SCREEN_H / 2 + 100);
        EXPECT_EQ(top.r, 10) << language;
        EXPECT_EQ(centre.r, 22) << language;
        EXPECT_EQ(centre.b, 27) << language;
        EXPECT_EQ(run.exit_status, "0") << language;
        EXPECT_TRUE(std::filesystem::exists(png)) << png;
    }
    ::chmod((fixture.path / "closed").c_str(), 0755);
}

TEST(Window, WithoutADisplayTheProgramSaysWhyAndEndsWithStatusOne) {
    TempDir dir;
    const std::string out = run_command("cd " + shell_quote(dir.path.string()) +
                                        " && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR=" +
                                        shell_quote(dir.path.string()) + " " + shell_quote(QUENFARL_EXE) +
                                        " 2>&1; echo \"exit=$?\"");
    EXPECT_TRUE(out.starts_with("Error: SDL_Init: ") || out.find("\nError: SDL_Init: ") != std::string::npos) << out;
    EXPECT_TRUE(out.ends_with("exit=1\n")) << out;
}

}  // namespace
}  // namespace qf
