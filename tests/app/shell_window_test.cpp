// The real program under a virtual X server, as a user meets the window's shell: what it keeps
// in its storage folder across a restart, the side panel's splitter, folders dragged onto the
// window from another program, and the size of everything on a 144 dpi desktop. Each run keeps
// a screenshot beside the build.
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/storage_file.h"
#include "settings/persisted_reader.h"
#include "settings/persisted_writer.h"
#include "settings/settings.h"
#include "support/fixture_tree.h"
#include "support/temp_dir.h"
#include "virtual_screen.h"

// After every other header: X11's macros break them.
#include "support/xdnd_drag_source.h"

// Its own namespace: test files are compiled in batches (tests/CMakeLists.txt), and its helpers'
// names are also used by other files' helpers.
namespace qf::shell_window_test {
namespace {

using test::grab;
using test::Rgb;
using test::run_command;
using test::Screen;
using test::shell_quote;
using test::TempDir;
using test::VirtualDisplay;

constexpr Rgb PANEL_BG{22, 23, 27};      // the dark theme's panel background
constexpr Rgb PANEL_EDGE{52, 54, 62};    // its outline colour: the side panel's edge
constexpr Rgb HOME_NOTICE{230, 150, 60};

const std::filesystem::path& artifact_dir() {
    static const std::filesystem::path dir =
        std::filesystem::path(QUENFARL_EXE).parent_path().parent_path().parent_path();
    return dir;
}

// The program running on a display with its storage folder under `config`.
struct Program {
    std::string subshell;  // the shell that waits for the program and writes its status
    std::filesystem::path status_file;
    std::string display;

    Program(const std::string& display_name, const std::filesystem::path& work, const std::filesystem::path& config,
            const std::vector<std::string>& args)
        : status_file(work / "status"), display(display_name) {
        std::filesystem::remove(status_file);
        std::string command = "(DISPLAY=" + display + " HOME=" + shell_quote(work.string()) +
                              " XDG_CONFIG_HOME=" + shell_quote(config.string()) +
                              " LANGUAGE=en LC_ALL=C.UTF-8 " + shell_quote(QUENFARL_EXE);
        for (const std::string& a : args) command += " " + shell_quote(a);
        command += " >/dev/null 2>&1; echo $? >" + shell_quote(status_file.string()) + ") >/dev/null 2>&1 & echo $!";
        subshell = run_command(command);
        while (!subshell.empty() && subshell.back() == '\n') subshell.pop_back();
    }

    // The program's window, once it is mapped; 0 when it never appears.
    unsigned long window() const {
        for (int i = 0; i < 300; ++i) {
            const std::string id = run_command("DISPLAY=" + display + " xdotool search --onlyvisible --name '^Quenfarl$' 2>/dev/null | head -1");
            if (!id.empty()) return std::stoul(id);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return 0;
    }

    // Closes the window the way the window system does (SIGTERM) and returns the exit status.
    std::string close() { return test::close_and_status(subshell, status_file); }
};

// Polls screenshots until `found` holds for one; false when it never does within 30 s.
template <class Found>
bool screen_until(Screen& screen, const std::filesystem::path& work, Found found) {
    for (int i = 0; i < 300; ++i) {
        if (grab(screen, work / "screen.rgb") && found(screen)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

void keep_screenshot(const Screen& screen, const std::string& name) {
    run_command("import -display " + screen.display + " -window root " +
                shell_quote((artifact_dir() / name).string()) + " 2>/dev/null");
}

// The side panel's edge on row `y`: a pixel in the outline colour with the panel background on
// both sides, searched from `to` leftwards down to `from`, so the chart's own thin outlines to
// the left of the panel are never taken for it.
std::optional<int> panel_edge(const Screen& s, int y, int from, int to) {
    for (int x = std::min(to, s.width - 1) - 1; x >= std::max(1, from); --x)
        if (Screen::near(s.at(x, y), PANEL_EDGE, 4) && Screen::near(s.at(x - 1, y), PANEL_BG, 4) &&
            Screen::near(s.at(x + 1, y), PANEL_BG, 4))
            return x;
    return std::nullopt;
}

std::filesystem::path storage_file(const std::filesystem::path& config) { return config / "Quenfarl" / "storage"; }

void seed_storage(const std::filesystem::path& config, const Persisted& record) {
    std::string text;
    serialize_persisted(record, text);
    std::filesystem::create_directories(config / "Quenfarl");
    std::ofstream(storage_file(config), std::ios::binary) << encode_storage({{std::string(STORAGE_KEY), text}});
}

struct Stored {
    Persisted record;
    std::string imgui;
};
std::optional<Stored> read_storage(const std::filesystem::path& config) {
    const auto storage = load_storage(storage_file(config));
    if (!storage) return std::nullopt;
    const std::string* text = storage_get(*storage, STORAGE_KEY);
    const std::string* imgui = storage_get(*storage, IMGUI_SETTINGS_KEY);
    if (!text || !imgui) return std::nullopt;
    auto record = deserialize_persisted(*text);
    if (!record) return std::nullopt;
    return Stored{*record, *imgui};
}

std::pair<int, int> window_origin(const std::string& display, unsigned long window) {
    test::DragSource probe(window, display.c_str());
    return probe.display ? probe.target_origin() : std::pair<int, int>{-1, -1};
}

TEST(ShellWindow, TheStoredTextThePaletteAndTheSidePanelWidthSurviveARestart) {
    ASSERT_EQ(run_command("command -v xdotool | wc -l"), "1\n") << "scripts/install-deps installs xdotool";
    TempDir work;
    TempDir fixture;
    fixture.write_file("docs/report.txt", std::string(20000, 'r'));
    const std::filesystem::path config = work.path / "config";
    Persisted seeded;
    seeded.settings.palette = Palette::Ocean;
    seeded.settings.ui_scale = UiScale::Normal;  // one pixel per point on this screen
    seed_storage(config, seeded);
    VirtualDisplay x(work.path);
    ASSERT_FALSE(x.display.empty());
    Screen screen = x.screen();

    // First run: the scan of the folder shows the rings page with its 330-point side panel.
    Program first(x.display, work.path, config, {fixture.path.string()});
    const unsigned long window = first.window();
    ASSERT_NE(window, 0u);
    const auto [ox, oy] = window_origin(x.display, window);
    const int row = oy + 500, right = ox + 1360;
    ASSERT_TRUE(screen_until(screen, work.path, [&](const Screen& s) { return panel_edge(s, row, ox, right).has_value(); }));
    EXPECT_EQ(*panel_edge(screen, row, ox, right), right - 330);

    // Dragging the edge far to the right stops at the 96-point minimum.
    const int edge = right - 330;
    run_command("DISPLAY=" + x.display + " xdotool mousemove " + std::to_string(edge) + " " + std::to_string(row) +
                " sleep 0.3 mousedown 1 sleep 0.3 mousemove " + std::to_string(edge + 150) + " " + std::to_string(row) +
                " sleep 0.3 mousemove " + std::to_string(right - 20) + " " + std::to_string(row) +
                " sleep 0.3 mouseup 1 sleep 0.2 mousemove " + std::to_string(ox + 300) + " " + std::to_string(row));
    EXPECT_TRUE(screen_until(screen, work.path, [&](const Screen& s) { return panel_edge(s, row, ox, right) == right - 96; }))
        << "edge at " << panel_edge(screen, row, ox, right).value_or(-1);
    keep_screenshot(screen, "shell_window_splitter.png");
    EXPECT_EQ(first.close(), "0");

    // Closing left the stored text in the storage folder: the seeded palette, the scanned
    // folder, and ImGui's settings text with the panel's width.
    auto stored = read_storage(config);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->record.settings.palette, Palette::Ocean);
    ASSERT_EQ(stored->record.recent_folders.size(), 1u);
    EXPECT_EQ(stored->record.recent_folders[0], fixture.path);
    EXPECT_NE(stored->imgui.find("[Window][Side panel]"), std::string::npos) << stored->imgui;
    EXPECT_NE(stored->imgui.find("Size=96,"), std::string::npos) << stored->imgui;

    // Second run: the panel opens at the stored width, and the palette is still the seeded one.
    Program second(x.display, work.path, config, {fixture.path.string()});
    ASSERT_NE(second.window(), 0u);
    EXPECT_TRUE(screen_until(screen, work.path, [&](const Screen& s) { return panel_edge(s, row, ox, right) == right - 96; }))
        << "edge at " << panel_edge(screen, row, ox, right).value_or(-1);
    keep_screenshot(screen, "shell_window_restart.png");
    EXPECT_EQ(second.close(), "0");
    stored = read_storage(config);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->record.settings.palette, Palette::Ocean);
    EXPECT_NE(stored->imgui.find("Size=96,"), std::string::npos) << stored->imgui;
}

// The outline of the drag hint, 12 points in from the window's left edge `x` on row `y`: the
// accent at 80 % over the dimmed window.
bool hint_outline_at(const Screen& s, int x, int y) {
    for (int at = x; at < x + 40; ++at) {
        const Rgb p = s.at(at, y);
        if (p.r > 150 && p.g < 100 && p.b < 110) return true;
    }
    return false;
}

TEST(ShellWindow, ADragFromAnotherProgramShowsTheHintAndItsDropScansTheFoldersAndRefusesTheFile) {
    TempDir work;
    TempDir fixture;
    const std::string one = fixture.write_file("one folder/a.bin", std::string(3000, 'a')).parent_path().string();
    const std::string two = fixture.write_file("two/b.bin", std::string(7000, 'b')).parent_path().string();
    const std::string file = fixture.write_file("notes.txt", "x").string();
    const std::filesystem::path config = work.path / "config";
    VirtualDisplay x(work.path);
    ASSERT_FALSE(x.display.empty());
    Screen screen = x.screen();

    Program program(x.display, work.path, config, {});
    const unsigned long window = program.window();
    ASSERT_NE(window, 0u);
    test::DragSource drag(window, x.display.c_str());
    ASSERT_NE(drag.display, nullptr);
    const auto [ox, oy] = drag.target_origin();
    // Let the first frames pass: no hint without a drag.
    ASSERT_TRUE(screen_until(screen, work.path, [&](const Screen& s) { return Screen::near(s.at(ox + 680, oy + 700), PANEL_BG, 4); }));
    EXPECT_FALSE(hint_outline_at(screen, ox, oy + 430));

    // The enter message alone brings the hint: the accent outline 12 points in from the edge.
    drag.send_enter();
    drag.send_position(ox + 600, oy + 400);
    EXPECT_TRUE(screen_until(screen, work.path, [&](const Screen& s) { return hint_outline_at(s, ox, oy + 430); }));
    keep_screenshot(screen, "shell_window_drag_hint.png");
    drag.send(drag.leave, 0, 0, 0, 0);
    EXPECT_TRUE(screen_until(screen, work.path, [&](const Screen& s) { return !hint_outline_at(s, ox, oy + 430); }));

    // Two folders and a file dropped: the folders are scanned, the file refused with the notice.
    std::string uris;
    for (const std::string& path : {one, two, file}) {
        uris += "file://";
        for (char c : path) uris += c == ' ' ? std::string("%20") : std::string(1, c);
        uris += "\r\n";
    }
    XSetSelectionOwner(drag.display, drag.selection, drag.source, CurrentTime);
    drag.send_enter();
    drag.send_position(ox + 600, oy + 400);
    drag.send(drag.drop, 0, CurrentTime, 0, 0);
    bool finished = false;
    for (int i = 0; i < 600 && !finished; ++i) {
        drag.serve(uris, finished);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(finished);
    EXPECT_TRUE(screen_until(screen, work.path, [&](const Screen& s) { return s.count(HOME_NOTICE, 40) >= 60; }))
        << "the notice \"Drop folders, not files.\"";
    EXPECT_FALSE(hint_outline_at(screen, ox, oy + 430));
    keep_screenshot(screen, "shell_window_drop.png");
    EXPECT_EQ(program.close(), "0");

    // Both folders became recent folders, the first dropped first; the file did not.
    const auto stored = read_storage(config);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->record.recent_folders, (std::vector<std::filesystem::path>{one, two}));
}

// The height in pixels of the glyphs of the drag hint (light on the dimmed window) while a drag hovers, on a
// display with `dpi` in its Xft.dpi resource (none: the default 96).
int hint_text_height(const std::optional<int>& dpi, const std::string& shot) {
    TempDir work;
    const std::filesystem::path config = work.path / "config";
    Persisted seeded;
    seeded.settings.ui_scale = UiScale::Normal;  // the screen's scale alone
    seed_storage(config, seeded);
    VirtualDisplay x(work.path, 2400, 1500);
    EXPECT_FALSE(x.display.empty());
    if (x.display.empty()) return 0;
    if (dpi)
        run_command("xprop -display " + x.display + " -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER 'Xft.dpi:\t" +
                    std::to_string(*dpi) + "\n'");
    Screen screen = x.screen();
    Program program(x.display, work.path, config, {});
    const unsigned long window = program.window();
    EXPECT_NE(window, 0u);
    if (window == 0) return 0;
    test::DragSource drag(window, x.display.c_str());
    const auto [ox, oy] = drag.target_origin();
    // The first frames have passed (the drag watch is listening) once the page shows; the
    // home screen's column leaves the panel's background in its margin.
    EXPECT_TRUE(screen_until(screen, work.path, [&](const Screen& s) { return Screen::near(s.at(ox + 60, oy + 700), PANEL_BG, 4); }));
    drag.send_enter();
    drag.send_position(ox + 100, oy + 100);
    int height = 0;
    screen_until(screen, work.path, [&](const Screen& s) {
        if (!hint_outline_at(s, ox, oy + 300)) return false;
        int top = s.height, bottom = -1;
        for (int y = oy; y < s.height; ++y)
            for (int xx = ox; xx < s.width; ++xx)
                if (const Rgb p = s.at(xx, y); p.r > 80 && p.g > 80 && p.b > 80) {  // the glyphs' ink
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        height = bottom >= top ? bottom - top + 1 : 0;
        return height > 0;
    });
    keep_screenshot(screen, shot);
    drag.send(drag.leave, 0, 0, 0, 0);
    EXPECT_EQ(program.close(), "0");
    return height;
}

TEST(ShellWindow, On144DpiTheTextIsHalfAsTallAgain) {
    const int normal = hint_text_height(std::nullopt, "shell_window_96dpi.png");
    const int high = hint_text_height(144, "shell_window_144dpi.png");
    ASSERT_GT(normal, 10);
    const double ratio = static_cast<double>(high) / normal;
    std::printf("drag hint text: %d px at 96 dpi, %d px at 144 dpi\n", normal, high);
    EXPECT_NEAR(ratio, 1.5, 0.12) << normal << " px at 96 dpi, " << high << " px at 144 dpi";
}

// The chart on a screenshot: centred in the central area, which runs from the window's left
// edge to the side panel's; its centre row and outer radius come from the extent of what is
// not in the panel colour along the middle column between `top` and `bottom` (the centre
// disc is only a shade off the panel colour).
struct ChartCircle {
    int cx = 0, cy = 0, radius = 0;
};
std::optional<ChartCircle> find_chart(const Screen& s, int left, int right, int top, int bottom) {
    const int cx = (left + right) / 2;
    int first = -1, last = -1;
    for (int y = top + 4; y < bottom - 4; ++y)
        if (!Screen::near(s.at(cx, y), PANEL_BG, 3)) {
            if (first < 0) first = y;
            last = y;
        }
    if (first < 0 || last - first < 200) return std::nullopt;
    return ChartCircle{cx, (first + last) / 2, (last - first) / 2};
}

int brightness(Rgb c) { return c.r + c.g + c.b; }

// Pixels in the panel colour inside the rectangle [x0, x1) x [y0, y1).
int panel_pixels(const Screen& s, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += Screen::near(s.at(x, y), PANEL_BG, 4);
    return n;
}

// Light glyph pixels (the dark theme's text) inside the rectangle.
int text_pixels(const Screen& s, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += brightness(s.at(x, y)) > 3 * 170;
    return n;
}

TEST(ShellWindow, TheChartShowsLabelsAndTheBandAndExplainsASegmentOnHoverAndOpensItsMenu) {
    TempDir work;
    TempDir fixture;
    // projects/media/video fills three rings on its own, so the video folder sits on the
    // outermost ring with its files in its band; docs beside it is large enough for a label.
    fixture.write_file("projects/media/video/holiday.mkv", std::string(360000, 'v'));
    fixture.write_file("projects/media/video/concert.mp4", std::string(240000, 'c'));
    fixture.write_file("projects/media/video/trailer.mov", std::string(120000, 't'));
    fixture.write_file("docs/report.txt", std::string(200000, 'r'));
    fixture.write_file("docs/notes.txt", std::string(80000, 'n'));
    const std::filesystem::path config = work.path / "config";
    Persisted seeded;
    seeded.settings.ui_scale = UiScale::Normal;
    seeded.settings.rings = 3;
    seed_storage(config, seeded);
    VirtualDisplay x(work.path);
    ASSERT_FALSE(x.display.empty());
    Screen screen = x.screen();

    Program program(x.display, work.path, config, {fixture.path.string()});
    const unsigned long window = program.window();
    ASSERT_NE(window, 0u);
    const auto [ox, oy] = window_origin(x.display, window);
    // The pointer starts in the middle of the screen, over the chart: off to the side panel.
    run_command("DISPLAY=" + x.display + " xdotool mousemove " + std::to_string(ox + 1300) + " " + std::to_string(oy + 700));
    const std::string geometry = run_command("DISPLAY=" + x.display + " xdotool getwindowgeometry --shell " +
                                             std::to_string(window) + " | sed -n 's/^HEIGHT=//p'");
    const int height = std::atoi(geometry.c_str());
    ASSERT_GT(height, 500);
    const int row = oy + 500, right = ox + 1360;
    // Once the page shows, wait out the grow-in animation before measuring.
    std::optional<int> edge;
    ASSERT_TRUE(screen_until(screen, work.path, [&](const Screen& s) { return (edge = panel_edge(s, row, ox, right)).has_value(); }));
    ASSERT_TRUE(grab_when_still(screen, work.path / "screen.rgb"));
    const std::optional<ChartCircle> chart = find_chart(screen, ox, *edge, oy + 46, oy + height);
    ASSERT_TRUE(chart);
    const ChartCircle c = *chart;
    const double hole = 0.2 * c.radius, ring = (c.radius - hole) / 3;

    // Labels: dark glyphs in the middle of each first-ring segment, which is otherwise one
    // light colour. The rings start at the top and run clockwise: projects holds 72 % of the
    // scan, docs the rest.
    const auto dark_near = [&](const Screen& s, double degrees) {
        const double a = degrees * 3.14159265358979 / 180, r = hole + 0.5 * ring;
        const int x = c.cx + static_cast<int>(r * std::cos(a)), y = c.cy + static_cast<int>(r * std::sin(a));
        int n = 0;
        for (int yy = y - 20; yy <= y + 20; ++yy)
            for (int xx = x - 20; xx <= x + 20; ++xx) n += brightness(s.at(xx, yy)) < 3 * 120;
        return n;
    };
    EXPECT_GT(dark_near(screen, -90 + 0.72 * 180), 8) << "the label \"projects\"";
    EXPECT_GT(dark_near(screen, -90 + 0.72 * 360 + 0.28 * 180), 8) << "the label \"docs\"";
    EXPECT_EQ(dark_near(screen, -90 + 0.72 * 90), 0) << "no glyphs away from the labels";
    // The band: along the bottom of the outermost ring (the video folder) the strip at its
    // outer edge is darker than the ring.
    int darker = 0;
    for (int dx = -20; dx <= 20; dx += 10) {
        const Rgb middle = screen.at(c.cx + dx, c.cy + static_cast<int>(hole + 2.3 * ring));
        const Rgb strip = screen.at(c.cx + dx, c.cy + c.radius - 4);
        darker += brightness(strip) + 30 < brightness(middle);
    }
    EXPECT_GE(darker, 4) << "the band's strip along the outer edge";
    keep_screenshot(screen, "chart_window_labels_band.png");

    // The tooltip: a panel-coloured frame with text, to the lower right of the pointer over a
    // segment of the first ring (the projects folder, below the centre).
    const int px = c.cx, py = c.cy + static_cast<int>(hole + 0.5 * ring);
    ASSERT_LT(panel_pixels(screen, px + 20, py + 20, px + 80, py + 40), 100) << "a segment there before";
    run_command("DISPLAY=" + x.display + " xdotool mousemove " + std::to_string(px) + " " + std::to_string(py) +
                " sleep 0.2 mousemove " + std::to_string(px + 1) + " " + std::to_string(py));
    EXPECT_TRUE(screen_until(screen, work.path, [&](const Screen& s) {
        return panel_pixels(s, px + 20, py + 20, px + 80, py + 40) > 900 && text_pixels(s, px + 16, py + 16, px + 260, py + 100) > 30;
    }));
    keep_screenshot(screen, "chart_window_tooltip.png");

    // The context menu: a right click there opens the panel-coloured menu at the pointer, with
    // its entries, and the tooltip gives way.
    run_command("DISPLAY=" + x.display + " xdotool click 3");
    EXPECT_TRUE(screen_until(screen, work.path, [&](const Screen& s) {
        return panel_pixels(s, px + 4, py + 4, px + 64, py + 14) > 500 && text_pixels(s, px, py, px + 200, py + 140) > 60;
    }));
    keep_screenshot(screen, "chart_window_menu.png");
    EXPECT_EQ(program.close(), "0");
}

// Real clicks as a pointer gives them: a press, a pause of 100 ms and a release, and the
// zero-length click of a synthetic tool, each followed by screenshots without moving the
// pointer (a moving pointer would ask for frames and hide a view that never updates).
struct Pointer {
    std::string display;
    void move(int x, int y) const {
        run_command("DISPLAY=" + display + " xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.3");
    }
    void held_click(int button = 1) const {
        run_command("DISPLAY=" + display + " xdotool mousedown " + std::to_string(button) + " sleep 0.1 mouseup " +
                    std::to_string(button));
    }
    void quick_click(int button = 1) const {
        run_command("DISPLAY=" + display + " xdotool click " + std::to_string(button));
    }
    void key(const std::string& name) const { run_command("DISPLAY=" + display + " xdotool key " + name); }
};

constexpr Rgb DOCS_CYAN{160, 247, 242};  // the docs folder's colour in the default palette

// Two folders, docs (18 %) and photos (82 %), and a storage folder whose settings keep the
// interface zoom at 100 %: the screen's scale alone. Returns the storage folder.
std::filesystem::path docs_and_photos(const TempDir& work, const TempDir& fixture) {
    fixture.write_file("docs/report.txt", std::string(20000, 'r'));
    fixture.write_file("photos/a.jpg", std::string(90000, 'p'));
    const std::filesystem::path config = work.path / "config";
    Persisted seeded;
    seeded.settings.ui_scale = UiScale::Normal;
    seed_storage(config, seeded);
    return config;
}

// The program on those two folders, and its window once it is mapped (0 when it never is).
struct DocsAndPhotosWindow {
    TempDir work;
    TempDir fixture;
    std::filesystem::path config = docs_and_photos(work, fixture);
    VirtualDisplay x{work.path};
    Screen screen = x.screen();
    Program program{x.display, work.path, config, {fixture.path.string()}};
    unsigned long window = x.display.empty() ? 0 : program.window();
    std::pair<int, int> origin = window ? window_origin(x.display, window) : std::pair<int, int>{-1, -1};
    Pointer pointer{x.display};
};

TEST(ShellWindow, RealClicksSwitchTheThemeApplyAPaletteZoomAtOnceAndEscapeClosesOnlyTheMenu) {
    DocsAndPhotosWindow w;
    ASSERT_NE(w.window, 0u);
    const auto [ox, oy] = w.origin;
    Screen& screen = w.screen;
    const TempDir& work = w.work;
    Program& program = w.program;
    const Pointer& pointer = w.pointer;
    const int row = oy + 500, right = ox + 1360;
    std::optional<int> edge;
    ASSERT_TRUE(screen_until(screen, work.path, [&](const Screen& s) {
        return (edge = panel_edge(s, row, ox, right)).has_value() && s.count(DOCS_CYAN, 6) > 500;
    }));
    // The panel's background in the chart's corner tells the theme.
    const auto dark = [&](const Screen& s) { return Screen::near(s.at(ox + 30, oy + 840), PANEL_BG, 4); };
    const auto light = [&](const Screen& s) { return brightness(s.at(ox + 30, oy + 840)) > 3 * 200; };
    ASSERT_TRUE(dark(screen));

    // The theme button, beside the settings gear at the top bar's right end: a held click,
    // then a zero-length one.
    const int bar_y = oy + 22;
    const int theme_x = right - 24 - 28 - 8;
    pointer.move(theme_x, bar_y);
    pointer.held_click();
    EXPECT_TRUE(screen_until(screen, work.path, light)) << "a held click switches to the light theme";
    keep_screenshot(screen, "real_click_light_theme.png");
    pointer.quick_click();
    EXPECT_TRUE(screen_until(screen, work.path, dark)) << "a quick click switches back";

    // The palette button beside it opens its popup; a held click on its fourth row (Ocean)
    // applies that palette: the docs folder is no longer cyan.
    const int palette_x = theme_x - 28 - 8;
    // The popup lies over the side panel, which has text of its own: compare with the area
    // as it is before the popup opens.
    const auto popup_text = [&](const Screen& s) {
        return text_pixels(s, palette_x - 150, bar_y + 20, palette_x + 20, bar_y + 260);
    };
    const int panel_text = popup_text(screen);
    pointer.move(palette_x, bar_y);
    pointer.held_click();
    EXPECT_TRUE(screen_until(screen, work.path, [&](const Screen& s) { return popup_text(s) > panel_text + 200; }))
        << "the palette popup opens";
    keep_screenshot(screen, "real_click_palette_popup.png");
    const int rows_top = bar_y + 18 + 4;
    pointer.move(palette_x - 60, rows_top + static_cast<int>(3.5 * 28));
    pointer.held_click();
    EXPECT_TRUE(screen_until(screen, work.path, [&](const Screen& s) {
        return s.count(DOCS_CYAN, 6) < 50 && popup_text(s) < panel_text + 50;
    })) << "the palette applies and the popup closes";
    keep_screenshot(screen, "real_click_palette_applied.png");
    pointer.move(palette_x, bar_y);
    pointer.quick_click();
    ASSERT_TRUE(screen_until(screen, work.path, [&](const Screen& s) { return popup_text(s) > panel_text + 200; }));
    pointer.move(palette_x - 60, rows_top + 14);  // Rainbow, the first row
    pointer.quick_click();
    ASSERT_TRUE(screen_until(screen, work.path, [&](const Screen& s) { return s.count(DOCS_CYAN, 6) > 500; }));

    // The chart: centred between the window's left edge and the panel.
    ASSERT_TRUE(grab_when_still(screen, work.path / "screen.rgb"));
    const std::optional<ChartCircle> chart = find_chart(screen, ox, *edge, oy + 46, oy + 860);
    ASSERT_TRUE(chart);
    const double hole = 0.2 * chart->radius, ring = (chart->radius - hole) / 2;
    // Photos holds 82 % of the scan: straight below the centre on the first ring.
    const int photos_x = chart->cx, photos_y = chart->cy + static_cast<int>(hole + 0.5 * ring);

    // A right click opens the menu; Escape closes it, and the view stays (docs still shown).
    const auto menu_open = [&](const Screen& s) {
        return panel_pixels(s, photos_x + 4, photos_y + 4, photos_x + 64, photos_y + 14) > 500;
    };
    pointer.move(photos_x, photos_y);
    pointer.quick_click(3);
    ASSERT_TRUE(screen_until(screen, work.path, menu_open));
    pointer.key("Escape");
    EXPECT_TRUE(screen_until(screen, work.path, [&](const Screen& s) { return !menu_open(s); }))
        << "Escape closes the menu at the top level";

    // A quick click on photos zooms into it at once: docs leaves the chart without the pointer moving.
    pointer.quick_click();
    EXPECT_TRUE(screen_until(screen, work.path, [&](const Screen& s) { return s.count(DOCS_CYAN, 6) < 20; }))
        << "the zoom shows without moving the pointer";
    EXPECT_TRUE(grab_when_still(screen, work.path / "screen.rgb"));
    keep_screenshot(screen, "real_click_zoomed.png");

    // Inside the folder the menu closes on Escape and the view stays in photos.
    pointer.move(photos_x, photos_y);
    pointer.quick_click(3);
    ASSERT_TRUE(screen_until(screen, work.path, menu_open));
    pointer.key("Escape");
    EXPECT_TRUE(screen_until(screen, work.path, [&](const Screen& s) { return !menu_open(s); }));
    ASSERT_TRUE(grab_when_still(screen, work.path / "screen.rgb"));
    EXPECT_LT(screen.count(DOCS_CYAN, 6), 20) << "Escape did not go up a level";
    keep_screenshot(screen, "real_click_escape_in_folder.png");

    // Ctrl+R reads photos again: its notice is plain news, without the warning sign, and Back
    // still leads to the root afterwards.
    const int middle = (ox + *edge) / 2;
    const auto notice_text = [&](const Screen& s) { return text_pixels(s, middle - 200, oy + 95, middle + 200, oy + 175); };
    const auto warning_sign = [&](const Screen& s) {
        int n = 0;
        for (int y = oy + 95; y < oy + 175; ++y)
            for (int x = middle - 240; x < middle + 240; ++x) n += Screen::near(s.at(x, y), Rgb{245, 175, 70}, 30);
        return n;
    };
    const int before_notice = notice_text(screen);
    pointer.key("ctrl+r");
    EXPECT_TRUE(screen_until(screen, work.path, [&](const Screen& s) { return notice_text(s) > before_notice + 100; }))
        << "the rescan's notice shows";
    keep_screenshot(screen, "rescan_plain_notice.png");
    EXPECT_EQ(warning_sign(screen), 0) << "no warning sign on news of success";
    pointer.key("ctrl+bracketleft");
    EXPECT_TRUE(screen_until(screen, work.path, [&](const Screen& s) { return s.count(DOCS_CYAN, 6) > 500; }))
        << "Back after the rescan returns to the root";
    EXPECT_EQ(program.close(), "0");
}


// Where two screenshots differ by more than `tolerance` in a channel, inside the disc of
// `radius` around (cx, cy) (the whole screen without a radius): how many pixels, their box
// and the largest difference, for the failure's message.
struct Difference {
    int pixels = 0, largest = 0;
    test::Area box{1 << 30, 1 << 30, -1, -1};
};
std::ostream& operator<<(std::ostream& out, const Difference& d) {
    return out << d.pixels << " pixels in (" << d.box.x0 << ", " << d.box.y0 << ")-(" << d.box.x1 << ", " << d.box.y1
               << "), up to " << d.largest << " apart";
}
Difference difference(const Screen& a, const Screen& b, int tolerance, int cx = 0, int cy = 0, int radius = 0) {
    Difference d;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (radius > 0 && (x - cx) * (x - cx) + (y - cy) * (y - cy) > radius * radius) continue;
            const Rgb p = a.at(x, y), q = b.at(x, y);
            const int apart = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            if (apart <= tolerance) continue;
            ++d.pixels;
            d.largest = std::max(d.largest, apart);
            d.box = {std::min(d.box.x0, x), std::min(d.box.y0, y), std::max(d.box.x1, x + 1), std::max(d.box.y1, y + 1)};
        }
    return d;
}

// The window repaints only the part of its picture whose drawing changed. After the pointer
// crossed the chart (tooltips, highlights, the centre) it shows what its first frames drew
// whole; after a zoom in and back up the same chart, to the pixel, and so after a resize and
// back, which draws the window whole again.
TEST(ShellWindow, AfterHoverZoomAndResizeThePictureIsTheOneDrawnWhole) {
    DocsAndPhotosWindow w;
    ASSERT_NE(w.window, 0u);
    const auto [ox, oy] = w.origin;
    Screen& screen = w.screen;
    const TempDir& work = w.work;
    const VirtualDisplay& x = w.x;
    const Pointer& pointer = w.pointer;
    // Parked in the chart area's empty lower left corner, where nothing answers the pointer.
    const auto park = [&] { pointer.move(ox + 30, oy + 840); };
    park();
    const int row = oy + 500, right = ox + 1360;
    std::optional<int> edge;
    ASSERT_TRUE(screen_until(screen, work.path, [&](const Screen& s) {
        return (edge = panel_edge(s, row, ox, right)).has_value() && s.count(DOCS_CYAN, 6) > 500;
    }));
    // Still for a second: late news (the disk's size, the largest files) has come in.
    Screen first = screen;
    for (int tries = 0; tries < 10; ++tries) {
        ASSERT_TRUE(test::grab_when_still(screen, work.path / "screen.rgb"));
        if (screen.pixels == first.pixels) break;
        first = screen;
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    }
    keep_screenshot(first, "kept_picture_first.png");
    const std::optional<ChartCircle> chart = find_chart(first, ox, *edge, oy + 46, oy + 860);
    ASSERT_TRUE(chart);
    const ChartCircle c = *chart;

    // Across the chart through its centre, then once around it over the outer ring, 20 ms a step.
    std::string moves;
    for (int i = -20; i <= 20; ++i)
        moves += " mousemove " + std::to_string(c.cx + i * c.radius / 20) + " " + std::to_string(c.cy + i * c.radius / 40) +
                 " sleep 0.02";
    for (int i = 0; i < 36; ++i) {
        const double a = i * 3.14159265358979 / 18;
        moves += " mousemove " + std::to_string(c.cx + static_cast<int>(0.9 * c.radius * std::cos(a))) + " " +
                 std::to_string(c.cy + static_cast<int>(0.9 * c.radius * std::sin(a))) + " sleep 0.02";
    }
    run_command("DISPLAY=" + x.display + " xdotool" + moves);
    park();
    ASSERT_TRUE(test::grab_when_still(screen, work.path / "screen.rgb"));
    keep_screenshot(screen, "kept_picture_after_hover.png");
    // Nothing left behind: a tooltip or a highlight would be thousands of pixels. (A few
    // pixels of the very first picture have been seen to differ, on a busy machine, from
    // every later one.)
    EXPECT_LT(difference(first, screen, 0).pixels, 16) << "after the pointer crossed the chart: " << difference(first, screen, 0);
    const Screen hovered = screen;

    // Into photos and back up by the centre disc. The back button has somewhere to go now:
    // only the chart is compared.
    const double hole = 0.2 * c.radius, ring = (c.radius - hole) / 2;
    pointer.move(c.cx, c.cy + static_cast<int>(hole + 0.5 * ring));
    pointer.quick_click();
    ASSERT_TRUE(screen_until(screen, work.path, [&](const Screen& s) { return s.count(DOCS_CYAN, 6) < 20; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    pointer.move(c.cx, c.cy);
    pointer.quick_click();
    ASSERT_TRUE(screen_until(screen, work.path, [&](const Screen& s) { return s.count(DOCS_CYAN, 6) > 500; }));
    park();
    ASSERT_TRUE(test::grab_when_still(screen, work.path / "screen.rgb"));
    keep_screenshot(screen, "kept_picture_after_zoom.png");
    EXPECT_EQ(difference(hovered, screen, 0, c.cx, c.cy, c.radius + 6).pixels, 0)
        << "after a zoom in and back: " << difference(hovered, screen, 0, c.cx, c.cy, c.radius + 6);

    // A narrower window draws its new layout whole: the side panel at its new place and a
    // smaller chart.
    const std::string id = std::to_string(w.window);
    run_command("DISPLAY=" + x.display + " xdotool windowsize " + id + " 1000 700");
    ASSERT_TRUE(screen_until(screen, work.path, [&](const Screen& s) {
        const std::optional<int> narrow = panel_edge(s, oy + 400, ox, ox + 1000);
        return narrow && *narrow < *edge - 200;
    })) << "the side panel moves with the window's right edge";
    ASSERT_TRUE(test::grab_when_still(screen, work.path / "screen.rgb"));
    keep_screenshot(screen, "kept_picture_narrow.png");
    const std::optional<int> narrow_edge = panel_edge(screen, oy + 400, ox, ox + 1000);
    ASSERT_TRUE(narrow_edge);
    const std::optional<ChartCircle> small = find_chart(screen, ox, *narrow_edge, oy + 46, oy + 700);
    ASSERT_TRUE(small);
    EXPECT_LT(small->radius, c.radius - 40);
    EXPECT_GT(screen.count(DOCS_CYAN, 6), 200) << "the smaller chart is drawn";
    run_command("DISPLAY=" + x.display + " xdotool windowsize " + id + " 1360 860");
    park();
    ASSERT_TRUE(screen_until(screen, work.path, [&](const Screen& s) {
        const std::optional<int> wide = panel_edge(s, row, ox, right);
        return wide && *wide == *edge;
    }));
    ASSERT_TRUE(test::grab_when_still(screen, work.path / "screen.rgb"));
    keep_screenshot(screen, "kept_picture_resized_back.png");
    // Drawn whole at this size, the chart is the one the pointer and the zoom left.
    EXPECT_EQ(difference(hovered, screen, 0, c.cx, c.cy, c.radius + 6).pixels, 0)
        << "after a resize and back: " << difference(hovered, screen, 0, c.cx, c.cy, c.radius + 6);
    EXPECT_EQ(w.program.close(), "0");
}

// The chart of a window at (x, y), `h` pixels tall, whose side panel starts at `edge`. The
// middle column is taken a few pixels right of the centre: the outline between the first two
// folders runs straight up from it.
std::optional<ChartCircle> chart_in_window(const Screen& screen, int x, int y, int h, int edge) {
    int below_bar = y;  // the central panel starts where the top bar's colour ends
    while (below_bar < y + h / 2 && !Screen::near(screen.at(x + 4, below_bar), PANEL_BG, 3)) ++below_bar;
    std::optional<ChartCircle> chart = find_chart(screen, x + 6, edge, below_bar, y + h);
    if (chart) chart->cx -= 3;
    return chart;
}

// The height of the centre disc's lines of text: the disc ends where the first ring's colour
// starts, left of the centre; its outline is left out.
int centre_text_height(const Screen& screen, const ChartCircle& chart) {
    int hole = 0;
    while (hole < chart.radius && std::abs(screen.at(chart.cx - hole, chart.cy).r - screen.at(chart.cx - hole, chart.cy).b) < 40)
        ++hole;
    const int reach = hole - 6;
    int top = screen.height, bottom = -1;
    for (int y = chart.cy - reach; y <= chart.cy + reach; ++y)
        for (int xx = chart.cx - reach; xx <= chart.cx + reach; ++xx)
            if ((xx - chart.cx) * (xx - chart.cx) + (y - chart.cy) * (y - chart.cy) <= reach * reach &&
                brightness(screen.at(xx, y)) > 3 * 120) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom >= top ? bottom - top + 1 : 0;
}

// The window on a 1600 x 1000 screen at `dpi` (the interface zoom at 100 %): its frame, and
// the height of the centre disc's three lines of text.
struct DenseRun {
    int x = -1, y = -1, w = 0, h = 0;
    int centre_text = 0;
};
DenseRun run_at_dpi(int dpi) {
    DenseRun out;
    TempDir work;
    TempDir fixture;
    const std::filesystem::path config = docs_and_photos(work, fixture);
    VirtualDisplay x(work.path);
    EXPECT_FALSE(x.display.empty());
    if (x.display.empty()) return out;
    run_command("xprop -display " + x.display + " -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER 'Xft.dpi:\t" +
                std::to_string(dpi) + "\n'");
    run_command("DISPLAY=" + x.display + " xdotool mousemove 0 0");
    Screen screen = x.screen();
    Program program(x.display, work.path, config, {fixture.path.string()});
    const unsigned long window = program.window();
    EXPECT_NE(window, 0u);
    if (window == 0) return out;
    const std::string geometry = run_command("DISPLAY=" + x.display + " xdotool getwindowgeometry --shell " +
                                             std::to_string(window));
    const auto field = [&](const std::string& name) {
        const std::size_t at = geometry.find(name + "=");
        return at == std::string::npos ? -1 : std::atoi(geometry.c_str() + at + name.size() + 1);
    };
    out = {field("X"), field("Y"), field("WIDTH"), field("HEIGHT"), 0};
    const int row = out.y + out.h / 2, right = out.x + out.w;
    std::optional<int> edge;
    EXPECT_TRUE(screen_until(screen, work.path, [&](const Screen& s) {
        return (edge = panel_edge(s, row, out.x, right)).has_value() && s.count(DOCS_CYAN, 6) > 500;
    }));
    if (!edge) return out;
    EXPECT_TRUE(grab_when_still(screen, work.path / "screen.rgb"));
    const std::optional<ChartCircle> chart = chart_in_window(screen, out.x, out.y, out.h, *edge);
    EXPECT_TRUE(chart);
    if (!chart) return out;
    out.centre_text = centre_text_height(screen, *chart);
    const std::string name = "dense_window_" + std::to_string(dpi) + "dpi";
    keep_screenshot(screen, name + ".png");
    // The tooltip over the photos folder, below the centre, for the eye.
    const int px = chart->cx, py = chart->cy + chart->radius / 5 + chart->radius * 2 / 10;
    run_command("DISPLAY=" + x.display + " xdotool mousemove " + std::to_string(px) + " " + std::to_string(py) +
                " sleep 0.2 mousemove " + std::to_string(px + 1) + " " + std::to_string(py));
    screen_until(screen, work.path, [&](const Screen& s) { return text_pixels(s, px + 16, py + 16, px + 400, py + 160) > 30; });
    keep_screenshot(screen, name + "_tooltip.png");
    EXPECT_EQ(program.close(), "0");
    return out;
}

TEST(ShellWindow, At96And144And192DpiTheWindowFitsTheScreenAndTheCentreTextKeepsItsSizeInPoints) {
    const DenseRun normal = run_at_dpi(96);
    ASSERT_GT(normal.centre_text, 20);
    for (const int dpi : {96, 144, 192}) {
        const DenseRun run = dpi == 96 ? normal : run_at_dpi(dpi);
        EXPECT_GE(run.x, 0) << dpi;
        EXPECT_GE(run.y, 0) << dpi;
        EXPECT_LE(run.x + run.w, 1600) << dpi;
        EXPECT_LE(run.y + run.h, 1000) << dpi;
        const double ratio = static_cast<double>(run.centre_text) / normal.centre_text;
        std::printf("%d dpi: window %dx%d at %d,%d; centre text %d px (%.2f of 96 dpi)\n", dpi, run.w, run.h, run.x,
                    run.y, run.centre_text, ratio);
        EXPECT_NEAR(ratio, dpi / 96.0, 0.15 * dpi / 96.0) << dpi;
    }
}


TEST(ShellWindow, NamesInEmojiArabicHebrewAndJapaneseShowOnTheirSegments) {
    TempDir work;
    TempDir fixture;
    const char* names[] = {"\U0001F4C1 Fotos \U0001F3B5", "\u0645\u0633\u062A\u0646\u062F\u0627\u062A",
                           "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD",
                           "\u65E5\u672C\u8A9E\u306E\u30D5\u30A1\u30A4\u30EB"};
    for (const char* name : names) fixture.write_file(std::string(name) + "/data.bin", std::string(60000, 'd'));
    const std::filesystem::path config = work.path / "config";
    VirtualDisplay x(work.path);
    ASSERT_FALSE(x.display.empty());
    run_command("DISPLAY=" + x.display + " xdotool mousemove 1590 990");
    Screen screen = x.screen();
    Program program(x.display, work.path, config, {fixture.path.string()});
    ASSERT_NE(program.window(), 0u);
    // Four equal folders: each first-ring segment carries its name in dark glyphs.
    int dark = 0;
    EXPECT_TRUE(screen_until(screen, work.path, [&](const Screen& s) {
        dark = 0;
        for (int y = 300; y < 700; ++y)
            for (int xx = 400; xx < 900; ++xx) {
                const Rgb p = s.at(xx, y);
                dark += brightness(p) < 3 * 90 && brightness(s.at(xx, y - 3)) > 3 * 150 &&
                        brightness(s.at(xx, y + 3)) > 3 * 150;
            }
        return dark > 400;
    })) << dark;
    // The folder emoji is drawn in its own yellow in the side panel's list (the panel's swatches
    // and texts have no such colour), not as a replacement sign.
    int yellow = 0;
    EXPECT_TRUE(screen_until(screen, work.path, [&](const Screen& s) {
        yellow = 0;
        for (int y = 0; y < s.height; ++y)
            for (int xx = 1100; xx < s.width; ++xx) {
                const Rgb p = s.at(xx, y);
                yellow += p.r > 200 && p.g > 140 && p.b < 110;
            }
        return yellow > 40;
    })) << yellow;
    EXPECT_TRUE(grab_when_still(screen, work.path / "screen.rgb"));
    keep_screenshot(screen, "names_window.png");
    EXPECT_EQ(program.close(), "0");
}


TEST(ShellWindow, ANewXftDpiOnTheRootWindowRescalesTheOpenWindow) {
    TempDir work;
    TempDir fixture;
    const std::filesystem::path config = docs_and_photos(work, fixture);
    VirtualDisplay x(work.path);
    ASSERT_FALSE(x.display.empty());
    run_command("DISPLAY=" + x.display + " xdotool mousemove 1590 990");
    Screen screen = x.screen();
    Program program(x.display, work.path, config, {fixture.path.string()});
    const unsigned long window = program.window();
    ASSERT_NE(window, 0u);
    const auto [ox, oy] = window_origin(x.display, window);
    const int right = ox + 1360;
    std::optional<int> edge;
    ASSERT_TRUE(screen_until(screen, work.path, [&](const Screen& s) {
        return (edge = panel_edge(s, oy + 430, ox, right)).has_value() && s.count(DOCS_CYAN, 6) > 500;
    }));
    ASSERT_TRUE(grab_when_still(screen, work.path / "screen.rgb"));
    const auto before = chart_in_window(screen, ox, oy, 860, *edge);
    ASSERT_TRUE(before);
    const int normal = centre_text_height(screen, *before);
    ASSERT_GT(normal, 20);

    // The desktop's scale goes to 150 %: the open window's text follows without a restart.
    run_command("xprop -display " + x.display + " -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER 'Xft.dpi:\t144\n'");
    int grown = 0;
    EXPECT_TRUE(screen_until(screen, work.path, [&](const Screen& s) {
        const auto e = panel_edge(s, oy + 430, ox, right);
        const auto chart = e ? chart_in_window(s, ox, oy, 860, *e) : std::nullopt;
        grown = chart ? centre_text_height(s, *chart) : 0;
        return std::abs(grown - normal * 1.5) < normal * 0.2;
    })) << normal << " px, then " << grown << " px";
    keep_screenshot(screen, "dpi_change_144.png");
    EXPECT_EQ(program.close(), "0");
}

}  // namespace
}  // namespace qf::shell_window_test
