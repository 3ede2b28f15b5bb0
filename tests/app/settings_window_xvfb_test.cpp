// The real program under a virtual X server, driven by real key and pointer events (each a
// press, a pause and a release): the gear opens the settings window, Japanese changes every
// text at once, seven rings and another palette redraw the chart, Escape closes an open
// drop-down list before the window, the changes outlive a restart and Reset restores the
// defaults. The screenshots are kept beside the build.
#include <gtest/gtest.h>
#include <imgui.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <thread>

#include "app/shell_panels.h"
#include "chart/top_bar.h"
#include "core/root_scan.h"
#include "platform/storage_file.h"
#include "rings/chart_settings.h"
#include "rings/palette.h"
#include "rings/sunburst_geometry.h"
#include "settings/persisted_reader.h"
#include "settings/persisted_writer.h"
#include "support/fixture_tree.h"
#include "support/temp_dir.h"
#include "ui/side_panel_host.h"
#include "ui/theme.h"
#include "ui/top_bar_button.h"
#include "virtual_screen.h"

// Its own namespace: test files are compiled in batches (tests/CMakeLists.txt), and its helpers'
// names are also used by other files' helpers.
namespace qf::settings_window_xvfb_test {
namespace {

using test::grab;
using test::Rgb;
using test::run_command;
using test::Screen;
using test::shell_quote;
using test::TempDir;
using test::VirtualDisplay;

constexpr int SCREEN_W = 1600, SCREEN_H = 1000, WIN_W = 1360, WIN_H = 860;
constexpr int WIN_X = (SCREEN_W - WIN_W) / 2, WIN_Y = (SCREEN_H - WIN_H) / 2;
constexpr float PPP = 1.15f;  // the automatic interface size on a 96 dpi screen
// Tab stops of the settings window counted from its first control (the close button).
constexpr int LANGUAGE_STOP = 21, RINGS_BOX_STOP = 23, OCEAN_SWATCH_STOP = 12;

bool near(Rgb a, Color32 b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The chart's geometry on the screen for `rings`, as the rings page lays it out beside the
// side panel at its first-run width.
ChartGeometry chart_on_screen(std::uint32_t rings) {
    const ShellLayout layout = shell_layout(WIN_W, WIN_H, PPP);
    ImGuiStyle style;
    make_style(style, dark_theme(), PPP);
    PanelRect c = layout.central;
    c.w = WIN_W - SIDE_PANEL_DEFAULT_WIDTH * PPP - c.x;
    const ChartRect rect{c.x + style.WindowPadding.x, c.y + style.WindowPadding.y, c.x + c.w - style.WindowPadding.x,
                         c.y + c.h - style.WindowPadding.y};
    ChartGeometry geo = chart_geometry(rect, effective_rings(rings));
    geo.cx += WIN_X;
    geo.cy += WIN_Y;
    return geo;
}

// A point inside ring `k` (1 = innermost) a little past 12 o'clock, where the fixture's one
// deep chain of folders fills every ring.
std::pair<int, int> ring_point(const ChartGeometry& geo, int k) {
    const float r = geo.hole + geo.thickness * (static_cast<float>(k) - 0.7f);
    const float a = -3.14159265f / 2 + 0.3f;
    return {static_cast<int>(std::lround(geo.cx + r * std::cos(a))), static_cast<int>(std::lround(geo.cy + r * std::sin(a)))};
}

// The chart as painted on `shot`: the filter row above the chart moves and shrinks it, so the
// centre and radius are read off the picture (the fixture fills every ring) and the ring
// sizes follow from them as the painter makes them.
ChartGeometry painted_chart(const Screen& shot, const ChartGeometry& guess, std::uint32_t rings) {
    const int x = static_cast<int>(guess.cx) + 40;
    const auto bright = [&](int y) {
        const Rgb c = shot.at(x, y);
        return c.r + c.g + c.b > 200;
    };
    // From the outside in: above the chart lies the filter row's empty middle, below it the
    // panel's background.
    int top = WIN_Y + 100;
    while (top < guess.cy && !bright(top)) ++top;
    int bottom = WIN_Y + WIN_H - 10;
    while (bottom > guess.cy && !bright(bottom)) --bottom;
    ChartGeometry geo = guess;
    geo.cy = (static_cast<float>(top) + static_cast<float>(bottom)) / 2;
    const float half = (static_cast<float>(bottom) - static_cast<float>(top)) / 2;
    geo.radius = std::sqrt(half * half + 40.0f * 40.0f);
    geo.hole = geo.radius / 5;
    geo.thickness = (geo.radius - geo.hole) / static_cast<float>(rings);
    return geo;
}

struct Program {
    const VirtualDisplay& x;
    std::filesystem::path config, status_file;
    std::string pid;
    Program(const VirtualDisplay& display, const std::filesystem::path& work, const std::filesystem::path& folder)
        : x(display), config(work / "config"), status_file(work / "status") {
        std::filesystem::create_directories(config);
        std::filesystem::remove(status_file);
        pid = run_command("(DISPLAY=" + x.display + " HOME=" + shell_quote(work.string()) +
                          " XDG_CONFIG_HOME=" + shell_quote(config.string()) + " LANGUAGE=en LC_ALL=C.UTF-8 " +
                          shell_quote(QUENFARL_EXE) + " " + shell_quote(folder.string()) + " >/dev/null 2>&1; echo $? >" +
                          shell_quote(status_file.string()) + ") >/dev/null 2>&1 & echo $!");
    }
    void xdo(const std::string& args) const { run_command("DISPLAY=" + x.display + " xdotool " + args + " 2>/dev/null"); }
    // A key (or chord such as "ctrl+comma") pressed, held a moment and released.
    void key(const std::string& keys) const {
        std::string down, up;
        std::string rest = keys;
        std::vector<std::string> parts;
        for (std::size_t p; (p = rest.find('+')) != std::string::npos; rest = rest.substr(p + 1)) parts.push_back(rest.substr(0, p));
        parts.push_back(rest);
        for (const std::string& k : parts) down += " " + k;
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) up += " " + *it;
        xdo("keydown" + down);
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        xdo("keyup" + up);
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
    }
    void keys(const std::string& k, int times) const {
        for (int i = 0; i < times; ++i) key(k);
    }
    void click(int sx, int sy) const {
        xdo("mousemove " + std::to_string(sx) + " " + std::to_string(sy));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        xdo("mousedown 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        xdo("mouseup 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    Screen shot(const std::filesystem::path& png = {}) const {
        Screen s = x.screen();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        grab(s, config.parent_path() / "screen.rgb");
        if (!png.empty()) run_command("import -display " + x.display + " -window root " + shell_quote(png.string()) + " 2>/dev/null");
        return s;
    }
    bool wait_for(const std::function<bool(const Screen&)>& ready) const {
        for (int i = 0; i < 300; ++i) {
            Screen s = x.screen();
            if (grab(s, config.parent_path() / "screen.rgb") && ready(s)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // Waits until two grabs a moment apart match: the rings' grow-in has ended.
    bool wait_still() const {
        Screen s = x.screen();
        return grab_when_still(s, config.parent_path() / "screen.rgb");
    }
    std::string wait_exit() const { return test::wait_status(status_file); }
    Settings stored() const {
        const auto storage = load_storage(config / "Quenfarl" / "storage");
        if (!storage) return Settings{.rings = 0};
        const std::string* text = storage_get(*storage, STORAGE_KEY);
        if (!text) return Settings{.rings = 0};
        const auto record = deserialize_persisted(*text);
        return record ? record->settings : Settings{.rings = 0};
    }
};

// The settings window shows: its filled Done button is the one large patch of the accent.
bool settings_shown(const Screen& s) { return s.count({255, 77, 90}, 3) > 1200; }

int differing(const Screen& a, const Screen& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += !Screen::near(a.at(x, y), b.at(x, y), 8);
    return n;
}

TEST(SettingsWindowOnScreen, GearJapaneseRingsPaletteEscapeRestartAndReset) {
    ASSERT_EQ(run_command("for p in Xvfb import xdotool; do command -v $p; done | wc -l"), "3\n");
    TempDir work;
    TempDir fixture;
    // One chain of nine folders holding nearly everything, so every ring shows one segment.
    fixture.write_file("d1/d2/d3/d4/d5/d6/d7/d8/d9/big.bin", std::string(400000, 'b'));
    fixture.write_file("small.txt", std::string(100, 's'));
    ::chmod(work.path.c_str(), 0755);
    const std::filesystem::path out_dir = std::filesystem::path(QUENFARL_EXE).parent_path().parent_path().parent_path();
    ScanProgress progress;
    const ScanTree tree = scan_target({fixture.path, std::nullopt, std::nullopt, std::nullopt}, progress);
    const std::uint32_t chain = tree.nodes[0].first_child;
    const float share = static_cast<float>(static_cast<double>(tree.nodes[chain].size) / tree.nodes[0].size);
    const auto first_ring_colour = [&](Palette p) {
        return node_color(tree.nodes, p, 0.0, 0.0f, SegmentKind::Node, chain, 0.0f, share);
    };

    VirtualDisplay x(work.path, SCREEN_W, SCREEN_H);
    ASSERT_FALSE(x.display.empty());
    const ChartGeometry five = chart_on_screen(5), seven = chart_on_screen(7);
    Screen english, japanese;
    {
        Program app(x, work.path, fixture.path);
        const auto [rx, ry] = ring_point(five, 1);
        ASSERT_TRUE(app.wait_for([&](const Screen& s) { return near(s.at(rx, ry), first_ring_colour(Palette::Rainbow), 2); }))
            << "the rings page shows";
        ASSERT_TRUE(app.wait_still());
        const Screen before = app.shot(out_dir / "settings_before.png");
        EXPECT_FALSE(settings_shown(before));

        // The gear: the rightmost button of the header row.
        const float side = TOP_BAR_BUTTON_POINTS * PPP;
        const int gear_x = WIN_X + static_cast<int>(WIN_W - 8 * PPP - side / 2);
        const int gear_y = WIN_Y + static_cast<int>(6 * PPP + HEADER_ROW_POINTS * PPP / 2);
        app.click(gear_x, gear_y);
        // A slow build (sanitizers) takes a while for each frame: wait for what must show.
        app.wait_for(settings_shown);
        english = app.shot(out_dir / "settings_en.png");
        ASSERT_TRUE(settings_shown(english)) << "the gear opens the settings window";

        // Language: Tab to the drop-down, open it, down to "日本語", pick it.
        app.keys("Tab", LANGUAGE_STOP + 1);
        app.key("Return");
        app.keys("Down", 5);
        app.key("Return");
        app.wait_for([&](const Screen& s) { return differing(english, s, WIN_X, WIN_Y, WIN_X + 200, WIN_Y + 50) > 50; });
        japanese = app.shot(out_dir / "settings_ja.png");
        EXPECT_TRUE(settings_shown(japanese));
        // The window's title and the top bar's back button behind the window both changed.
        const int title_y = SCREEN_H / 2;
        (void)title_y;
        EXPECT_GT(differing(english, japanese, WIN_X, WIN_Y, WIN_X + 200, WIN_Y + 50), 50) << "top bar behind";
        EXPECT_GT(differing(english, japanese, SCREEN_W / 2 - 260, 0, SCREEN_W / 2 + 260, SCREEN_H), 2000)
            << "the window's own texts";

        // Each next step starts from a freshly opened window, whose first Tab goes to its
        // first control. Rings: type 7 into the rings' number box.
        app.key("Escape");
        app.key("ctrl+comma");
        app.keys("Tab", RINGS_BOX_STOP + 1);
        app.key("Return");
        app.key("ctrl+a");
        app.key("7");
        app.key("Return");
        app.key("Escape");
        // Ring colours: the Ocean swatch, Space picks it.
        app.key("ctrl+comma");
        app.keys("Tab", OCEAN_SWATCH_STOP + 1);
        app.key("space");
        app.key("Escape");
        app.wait_for([&](const Screen& s) {
            const auto [px, py] = ring_point(seven, 1);
            return !settings_shown(s) && near(s.at(px, py), first_ring_colour(Palette::Ocean), 3);
        });
        EXPECT_TRUE(app.wait_still());
        const Screen chart = app.shot(out_dir / "settings_chart_after.png");
        EXPECT_FALSE(settings_shown(chart)) << "Escape closes the window";
        const auto [ox, oy] = ring_point(seven, 1);
        EXPECT_TRUE(near(chart.at(ox, oy), first_ring_colour(Palette::Ocean), 3)) << "the chart is in Ocean's colours";
        // Seven rings: seven samples, one per ring of the seven-ring layout, each coloured and
        // each unlike the one inside it.
        const ChartGeometry painted = painted_chart(chart, seven, 7);
        for (int k = 1; k <= 7; ++k) {
            const auto [px, py] = ring_point(painted, k);
            const Rgb c = chart.at(px, py);
            EXPECT_GT(c.r + c.g + c.b, 150) << "ring " << k;
            if (k > 1) {
                const auto [qx, qy] = ring_point(painted, k - 1);
                EXPECT_FALSE(Screen::near(c, chart.at(qx, qy), 2)) << "ring " << k;
            }
        }
        app.key("ctrl+q");
        EXPECT_EQ(app.wait_exit(), "0");
        const Settings stored = app.stored();
        EXPECT_EQ(stored.language, Language::Ja);
        EXPECT_EQ(stored.rings, 7u);
        EXPECT_EQ(stored.palette, Palette::Ocean);
    }
    {
        // After a restart the changes are there.
        Program app(x, work.path, fixture.path);
        const auto [rx, ry] = ring_point(seven, 1);
        ASSERT_TRUE(app.wait_for([&](const Screen& s) { return near(s.at(rx, ry), first_ring_colour(Palette::Ocean), 3); }))
            << "seven Ocean rings after the restart";
        ASSERT_TRUE(app.wait_still());
        app.shot(out_dir / "settings_restart.png");
        app.key("ctrl+comma");
        ASSERT_TRUE(app.wait_for(settings_shown));
        // Escape on an open drop-down list closes only the list.
        app.keys("Tab", LANGUAGE_STOP + 1);
        app.key("Return");
        const Screen list_open = app.shot(out_dir / "settings_dropdown.png");
        app.key("Escape");
        const Screen list_closed = app.shot();
        EXPECT_TRUE(settings_shown(list_closed)) << "the window stays";
        EXPECT_GT(differing(list_open, list_closed, 0, 0, SCREEN_W, SCREEN_H), 500) << "the list went away";
        app.key("Escape");
        EXPECT_FALSE(settings_shown(app.shot())) << "the second Escape closes the window";
        // Reset: the last control, one Shift+Tab from the start.
        app.key("ctrl+comma");
        app.key("shift+Tab");
        app.key("Return");
        const Screen reset = app.shot(out_dir / "settings_reset.png");
        EXPECT_TRUE(settings_shown(reset)) << "Reset leaves the window open";
        app.key("Escape");
        EXPECT_TRUE(app.wait_still());
        const auto [fx, fy] = ring_point(five, 1);
        EXPECT_TRUE(near(app.shot().at(fx, fy), first_ring_colour(Palette::Rainbow), 3)) << "five Rainbow rings again";
        app.key("ctrl+q");
        EXPECT_EQ(app.wait_exit(), "0");
        EXPECT_EQ(app.stored(), Settings{});
    }
}

}  // namespace
}  // namespace qf::settings_window_xvfb_test
