// The real program in its window under a virtual X server: it scans a fixture folder given
// on its command line, the rings page shows its sunburst with the finished scan's notice,
// and the window can be looked at in the screenshot kept beside the build.
#include <gtest/gtest.h>
#include <imgui.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <thread>

#include "app/shell_panels.h"
#include "core/root_scan.h"
#include "core/tree_query.h"
#include "rings/chart_settings.h"
#include "rings/palette.h"
#include "rings/sunburst_geometry.h"
#include "settings/settings.h"
#include "support/fixture_tree.h"
#include "support/temp_dir.h"
#include "ui/side_panel_host.h"
#include "ui/theme.h"
#include "virtual_screen.h"

// Its own namespace: test files are compiled in batches (tests/CMakeLists.txt), and its helpers'
// names are also used by other files' helpers.
namespace qf::window_test {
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
    std::string libraries;  // which of the window's and the updater's libraries the running window had mapped
};

// Starts the program on `folder` with `language`, waits until `ready` holds for the screen,
// keeps the screenshot as `png` and closes the window.
WindowRun run_window(const std::filesystem::path& folder, const std::string& language, const std::filesystem::path& png,
                     const TempDir& work, const std::function<bool(const Screen&)>& ready) {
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
        if (grab(run.screen, raw) && ready(run.screen)) break;
    }
    // The chart grows in over 0.9 s; the picture is taken once it stands still.
    grab_when_still(run.screen, raw);
    run_command("import -display " + x.display + " -window root " + shell_quote(png.string()) + " 2>/dev/null");
    run.libraries = run_command("grep -o -E '/lib(SDL2|rnp|botan|crypto)[-.][^/]*$' /proc/$(pgrep -P " + app_pid +
                                ")/maps | sed 's/[-.].*//' | sort -u");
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

bool near(Rgb a, Color32 b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Where the window's first ring shows the largest child of `tree`'s root, and the colour the
// palette gives it there: the window sits in the middle of the screen at the interface zoom
// of a 96 dpi screen (1.15), the chart fills the central panel inside its padding, beside the
// side panel.
struct FirstRing {
    int x = 0, y = 0;
    Color32 color;
};
FirstRing first_ring_of_largest_child(const ScanTree& tree) {
    const Settings settings;
    constexpr float ppp = 1.15f;
    const ShellLayout layout = shell_layout(1360, 860, ppp);
    ImGuiStyle style;
    make_style(style, dark_theme(), ppp);
    // The side panel takes its first-run width from the right; the chart has the rest.
    PanelRect c = layout.central;
    c.w = 1360 - SIDE_PANEL_DEFAULT_WIDTH * ppp - c.x;
    const ChartRect rect{c.x + style.WindowPadding.x, c.y + style.WindowPadding.y, c.x + c.w - style.WindowPadding.x,
                         c.y + c.h - style.WindowPadding.y};
    const ChartGeometry geo = chart_geometry(rect, effective_rings(settings.rings), ppp);
    const std::uint32_t largest = tree.nodes[0].first_child;
    const float share = static_cast<float>(static_cast<double>(tree.nodes[largest].size) /
                                           static_cast<double>(tree.nodes[0].size));
    // A quarter into its span from 12 o'clock: the segment's name is written across its middle.
    const float angle = share * 3.14159265f / 2 - 3.14159265f / 2;
    const float r = geo.hole + geo.thickness / 2;
    FirstRing ring;
    ring.x = (SCREEN_W - 1360) / 2 + static_cast<int>(std::lround(geo.cx + r * std::cos(angle)));
    ring.y = (SCREEN_H - 860) / 2 + static_cast<int>(std::lround(geo.cy + r * std::sin(angle)));
    ring.color = node_color(tree.nodes, settings.palette, 0.0, 0.0f, SegmentKind::Node, largest, 0.0f, share);
    return ring;
}

TEST(Window, TheProgramScansItsFolderArgumentAndShowsItsRings) {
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

    // The same tree as the program's; the closed folder holds no file, so it adds nothing
    // whoever reads it.
    ScanProgress progress;
    const ScanTree tree = scan_target({fixture.path, std::nullopt, std::nullopt, std::nullopt}, progress);
    ASSERT_EQ(node_label_text(tree.nodes, tree.nodes[0].first_child).name, "photos");
    const FirstRing ring = first_ring_of_largest_child(tree);
    // The notice's text colour (248, 249, 252): nothing else on the page is that light.
    const Rgb notice_text{248, 249, 252};

    for (const std::string language : {"en", "ja"}) {
        const std::filesystem::path png = out_dir / ("window_test_" + language + ".png");
        const WindowRun run = run_window(fixture.path, language, png, work, [&](const Screen& screen) {
            return near(screen.at(ring.x, ring.y), ring.color, 2) && screen.count(notice_text, 30) >= 60;
        });
        ASSERT_FALSE(run.screen.pixels.empty()) << language;
        EXPECT_EQ(run.title, "\"Quenfarl\"\n") << language;
        // The signature check's libraries are opened by an update's install, not by the window.
        EXPECT_EQ(run.libraries, "/libSDL2\n") << language;
        const Rgb seen = run.screen.at(ring.x, ring.y);
        EXPECT_TRUE(near(seen, ring.color, 2))
            << language << ": " << seen.r << "," << seen.g << "," << seen.b << " instead of " << int{ring.color.r}
            << "," << int{ring.color.g} << "," << int{ring.color.b};
        // The notice "1 folder couldn't be read." (or its Japanese) in its box over the chart.
        EXPECT_GE(run.screen.count(notice_text, 30), 60) << language;
        // The window is centred on the 1600 x 1000 screen: top bar, then the central panel,
        // whose background shows in its corner beside the chart.
        const Rgb top = run.screen.at(SCREEN_W / 2, (SCREEN_H - 860) / 2 + 10);
        const Rgb corner = run.screen.at((SCREEN_W - 1360) / 2 + 20, (SCREEN_H + 860) / 2 - 20);
        EXPECT_EQ(top.r, 10) << language;
        EXPECT_EQ(corner.r, 22) << language;
        EXPECT_EQ(corner.b, 27) << language;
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
}  // namespace qf::window_test
