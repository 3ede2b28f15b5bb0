// The window's layout in the real program under a virtual X server at 96 and 192 dpi, at its
// default size and at its minimum, driven by real key and pointer events (press, pause,
// release): the minimum size the window asks for follows the scale drawn at and a change of
// Xft.dpi while it runs; the filter and search row stays inside the chart area with the search
// open; the confirmation dialog with 17 items shows its buttons inside the window; the
// duplicate page and the home screen. Screenshots of each are kept beside the build.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/fixture_tree.h"
#include "support/temp_dir.h"
#include "virtual_screen.h"

// Its own namespace: test files are compiled in batches (tests/CMakeLists.txt), and its helpers'
// names are also used by other files' helpers.
namespace qf::layout_window_test {
namespace {

using namespace test;

constexpr Rgb FIELD_BG{252, 252, 254};      // the search box
constexpr Rgb DELETE_BUTTON{200, 70, 70};  // the cleanup panel's review button, the dialog's primary
constexpr Rgb WIDGET{44, 46, 54};           // buttons at rest

const std::filesystem::path& artifact_dir() {
    static const std::filesystem::path dir =
        std::filesystem::path(QUENFARL_EXE).parent_path().parent_path().parent_path();
    return dir;
}

struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;
    Area area() const { return {x, y, x + w, y + h}; }
};

struct Session {
    VirtualDisplay& x;
    std::filesystem::path work;
    unsigned long window = 0;
    Screen screen;

    std::string xdo(const std::string& args) const {
        return run_command("DISPLAY=" + x.display + " xdotool " + args + " 2>/dev/null");
    }
    static void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    void key(const std::string& name, const std::string& modifier = "") const { hold_key(x.display, name, modifier); }
    void click(int px, int py) const { press_and_release(x.display, px, py); }
    Geometry geometry() const {
        const std::string shell = xdo("getwindowgeometry --shell " + std::to_string(window));
        const auto field = [&](const std::string& name) {
            const std::size_t at = shell.find(name + "=");
            return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + name.size() + 1);
        };
        return {field("X"), field("Y"), field("WIDTH"), field("HEIGHT")};
    }
    // The minimum size the window asks the window manager for; {0, 0} when it asks for none.
    std::pair<int, int> minimum() const {
        const std::string hints =
            run_command("xprop -display " + x.display + " -id " + std::to_string(window) + " WM_NORMAL_HINTS 2>/dev/null");
        const std::string tag = "minimum size: ";
        const std::size_t at = hints.find(tag);
        if (at == std::string::npos) return {0, 0};
        const char* p = hints.c_str() + at + tag.size();
        char* end = nullptr;
        const int w = static_cast<int>(std::strtol(p, &end, 10));
        const int h = static_cast<int>(std::strtol(end + 4, nullptr, 10));  // " by "
        return {w, h};
    }
    void set_dpi(int dpi) const {
        run_command("xprop -display " + x.display + " -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER 'Xft.dpi:\t" +
                    std::to_string(dpi) + "\n'");
    }
    const Screen& still() {
        test::grab_when_still(screen, work / "screen.rgb");
        return screen;
    }
    template <typename Ready>
    bool until(Ready ready, int seconds = 20) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < give_up) {
            pause(250);
            if (grab(screen, work / "screen.rgb") && ready(screen)) return true;
        }
        return false;
    }
    void keep(const std::string& name) const {
        run_command("import -display " + x.display + " -window root " + shell_quote((artifact_dir() / name).string()) +
                    " 2>/dev/null");
    }
};

// The first row of the window's right part with three widget-coloured buttons side by side:
// the details' actions; "Find duplicates" is the last.
Area find_duplicates_button(const Screen& s, const Geometry& g, int min_run) {
    const Area right{g.x + g.w / 2, g.y, g.x + g.w, g.y + g.h};
    for (int y = right.y0; y < right.y1; ++y) {
        const std::vector<Area> runs = runs_on_row(s, right, y, WIDGET, min_run);
        if (runs.size() >= 3) return {runs[2].x0, y, runs[2].x1, y + min_run / 2};
    }
    return {1, 1, 0, 0};
}

// One run of the program at `dpi`: every screen at the default size and at the minimum.
void screens_at(int dpi, std::pair<int, int> wanted_minimum) {
    TempDir work;
    TempDir fixture;
    // 17 files of the root, largest first, and two equal copies in a folder before them.
    for (int i = 0; i < 17; ++i)
        fixture.write_file("file" + std::to_string(10 + i) + ".bin", std::string(static_cast<std::size_t>(400 - i * 10) * 1024, 'a' + i % 20));
    fixture.write_file("zcopies/one.dat", std::string(1100 * 1024, 'q'));
    fixture.write_file("zcopies/two.dat", std::string(1100 * 1024, 'q'));
    VirtualDisplay x(work.path);
    ASSERT_FALSE(x.display.empty());
    Session s{x, work.path, 0, x.screen()};
    s.set_dpi(dpi);
    run_command("DISPLAY=" + x.display + " xdotool mousemove 0 0");
    const std::string status = (work.path / "status").string();
    const std::string pid = run_command(
        "(DISPLAY=" + x.display + " HOME=" + shell_quote(work.path.string()) + " XDG_CONFIG_HOME=" +
        shell_quote((work.path / "config").string()) + " LANGUAGE=en LC_ALL=C.UTF-8 " + shell_quote(QUENFARL_EXE) + " " +
        shell_quote(fixture.path.string()) + " >/dev/null 2>&1; echo $? >" + shell_quote(status) +
        ") >/dev/null 2>&1 & echo $!");
    for (int i = 0; i < 300 && s.window == 0; ++i) {
        const std::string id = s.xdo("search --onlyvisible --name '^Quenfarl$' | head -1");
        if (!id.empty()) s.window = std::stoul(id);
        else Session::pause(100);
    }
    ASSERT_NE(s.window, 0u);
    const std::string name = std::to_string(dpi) + "dpi";
    const float ppp = static_cast<float>(wanted_minimum.first) / 820.0f;

    // The minimum follows the scale drawn at, the automatic interface size included.
    ASSERT_TRUE(s.until([&](const Screen&) { return s.minimum() == wanted_minimum; }))
        << s.minimum().first << " x " << s.minimum().second;
    s.still();
    const Geometry full = s.geometry();

    // The search open at the default size: the box lies inside the window's chart area.
    s.key("f", "ctrl");
    for (const char c : std::string("file1")) s.key(std::string(1, c));
    s.still();
    s.keep("layout_rings_search_" + name + ".png");
    const Area box = box_of(s.screen, full.area(), FIELD_BG, 0);
    EXPECT_FALSE(box.empty());
    EXPECT_GE(box.x0, full.x);
    EXPECT_LE(box.x1, full.x + full.w);

    // At the minimum size, with the search still open.
    s.xdo("windowsize " + std::to_string(s.window) + " " + std::to_string(wanted_minimum.first) + " " +
          std::to_string(wanted_minimum.second));
    ASSERT_TRUE(s.until([&](const Screen&) { return s.geometry().w == wanted_minimum.first; }));
    s.still();
    const Geometry least = s.geometry();
    s.keep("layout_rings_search_min_" + name + ".png");
    const Area small_box = box_of(s.screen, least.area(), FIELD_BG, 0);
    ASSERT_FALSE(small_box.empty()) << "the search box shows at the minimum size";
    EXPECT_GE(small_box.x0, least.x);
    EXPECT_LT(small_box.x1, least.x + least.w);
    s.key("Escape");

    // 17 items queued from the chart by keys: past the folder of copies to the first file, then
    // each next one.
    s.key("Down");
    s.key("Right");
    for (int i = 0; i < 17; ++i) {
        s.key("Delete", "ctrl");
        s.key("Right");
    }
    const int wide = static_cast<int>(120 * ppp);
    const bool queued = s.until([&](const Screen& sc) { return !wide_box(sc, least.area(), DELETE_BUTTON, wide).empty(); });
    s.keep("layout_queued_min_" + name + ".png");
    ASSERT_TRUE(queued) << "the cleanup panel's review button";
    const Area review = wide_box(s.screen, least.area(), DELETE_BUTTON, wide);
    s.click(review.cx(), review.cy());
    // The dialog's primary button: the delete colour again, elsewhere than the dimmed panel's.
    const bool opened = s.until([&](const Screen& sc) {
        const Area b = wide_box(sc, least.area(), DELETE_BUTTON, static_cast<int>(60 * ppp));
        return !b.empty() && (b.x0 != review.x0 || b.y0 != review.y0);
    });
    s.still();
    s.keep("layout_confirm_17_min_" + name + ".png");
    ASSERT_TRUE(opened) << "the dialog's primary button shows";
    const Area primary = wide_box(s.screen, least.area(), DELETE_BUTTON, static_cast<int>(60 * ppp));
    EXPECT_LT(primary.y1, least.y + least.h - 4) << "the buttons stand inside the window";
    EXPECT_GT(primary.y1 - primary.y0, static_cast<int>(20 * ppp)) << "the whole button, not a sliver";
    s.key("Escape");

    // The duplicate page, from the details' "Find duplicates".
    s.still();
    const Area find = find_duplicates_button(s.screen, least, static_cast<int>(30 * ppp));
    ASSERT_FALSE(find.empty()) << "the details' actions";
    s.click(find.cx(), find.y0 + 4);
    Session::pause(1500);
    s.still();
    s.keep("layout_dupes_min_" + name + ".png");

    // Back to the home screen: the top bar's first button.
    s.xdo("windowsize " + std::to_string(s.window) + " " + std::to_string(full.w) + " " + std::to_string(full.h));
    ASSERT_TRUE(s.until([&](const Screen&) { return s.geometry().w == full.w; }));
    s.still();
    s.keep("layout_dupes_" + name + ".png");
    // The top bar's "‹ Disks", right of the logo.
    s.click(full.x + static_cast<int>(65 * ppp), full.y + static_cast<int>(23 * ppp));
    s.still();
    s.keep("layout_home_" + name + ".png");
    s.xdo("windowsize " + std::to_string(s.window) + " " + std::to_string(wanted_minimum.first) + " " +
          std::to_string(wanted_minimum.second));
    ASSERT_TRUE(s.until([&](const Screen&) { return s.geometry().w == wanted_minimum.first; }));
    s.still();
    s.keep("layout_home_min_" + name + ".png");

    // The density changes while the program runs: the minimum is made again for it.
    const int other = dpi == 96 ? 144 : 96;
    s.set_dpi(other);
    const std::pair<int, int> other_minimum = other == 144 ? std::pair{1200, 750} : std::pair{943, 598};
    EXPECT_TRUE(s.until([&](const Screen&) { return s.minimum() == other_minimum; }))
        << s.minimum().first << " x " << s.minimum().second << " after " << other << " dpi";

    EXPECT_EQ(test::close_and_status(pid, status), "0");
}

TEST(LayoutWindow, EveryScreenAt96DpiAtItsDefaultAndMinimumSize) { screens_at(96, {943, 598}); }

TEST(LayoutWindow, EveryScreenAt192DpiOnA1600By1000Screen) { screens_at(192, {1200, 750}); }

}  // namespace
}  // namespace qf::layout_window_test
