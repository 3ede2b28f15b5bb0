// The real program under a virtual X server, as a user meets the window's shell: what it keeps
// in its storage folder across a restart, the side panel's splitter, folders dragged onto the
// window from another program, and the size of everything on a 144 dpi desktop. Each run keeps
// a screenshot beside the build.
#include <gtest/gtest.h>

#include <chrono>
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

namespace qf {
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
    std::string close() {
        run_command("pkill -TERM -P " + subshell + " 2>/dev/null; true");
        std::string status;
        for (int i = 0; i < 100 && status.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::ifstream in(status_file);
            std::getline(in, status);
        }
        return status;
    }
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
    // The first frames have passed (the drag watch is listening) once the page shows.
    EXPECT_TRUE(screen_until(screen, work.path, [&](const Screen& s) { return Screen::near(s.at(ox + 300, oy + 300), PANEL_BG, 4); }));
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

}  // namespace
}  // namespace qf
