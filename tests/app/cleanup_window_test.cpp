// Freeing space in the real program under a virtual X server, with a private home folder and
// its real Trash, driven by real pointer and key events (press, pause, release): a segment
// dragged onto the cleanup panel, the review, the confirmation, the item in the Trash with its
// original path and gone from the chart, then put back byte for byte with Ctrl+Z and, the
// second time, with the panel's put-back link. On a read-only file system no Trash can be
// used: the item is named risky, the move waits for the tick, and the item stays in place.
// Screenshots of the panel, the dialogs and the chart after the move are kept beside the build.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "support/fixture_tree.h"
#include "support/scoped_mount.h"
#include "support/temp_dir.h"
#include "real_input.h"
#include "virtual_screen.h"

namespace qf {
namespace {

namespace fs = std::filesystem;
using namespace test;

constexpr Rgb EDGE{52, 54, 62};            // the side panel's edge and the cleanup panel's border
constexpr Rgb PANEL_BUTTON{220, 77, 77};   // the panel's review button (the delete colour, hovered or not)
constexpr Rgb DIALOG_BUTTON{200, 70, 70};  // the dialog's primary button
constexpr Rgb DANGER_TEXT{225, 75, 75};
constexpr Rgb LINK{120, 170, 255};
constexpr Rgb ACK_FILL{43, 28, 32};    // the box that asks for the acknowledgement
constexpr Rgb WIDGET{44, 46, 54};      // the tick box at rest
constexpr Rgb DIM_BUTTON{129, 51, 53};  // the primary button while it waits for the tick
constexpr Rgb ROW_STRIPE{82, 138, 244};  // the stripe of an ordinary row of the dialog's list
// The 1360 x 860 window centred on the 1600 x 1000 screen.
constexpr int WIN_X = 120, WIN_Y = 70, WIN_W = 1360, WIN_H = 860;

const fs::path& artifact_dir() {
    static const fs::path dir = fs::path(QUENFARL_EXE).parent_path().parent_path().parent_path();
    return dir;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string noise(std::size_t bytes, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out(bytes, '\0');
    for (char& c : out) c = static_cast<char>(rng() & 0xff);
    return out;
}

// The program on a display, with HOME and its settings in `home`, scanning `folder`.
struct Program {
    std::string subshell;
    fs::path status_file;
    Program(const std::string& display, const fs::path& home, const fs::path& folder) : status_file(home / "status") {
        fs::remove(status_file);
        subshell = run_command("(env -u XDG_DATA_HOME DISPLAY=" + display + " HOME=" + shell_quote(home.string()) + " XDG_CONFIG_HOME=" +
                               shell_quote((home / ".config").string()) + " LANGUAGE=en LC_ALL=C.UTF-8 " +
                               shell_quote(QUENFARL_EXE) + " " + shell_quote(folder.string()) + " >/dev/null 2>&1; echo $? >" +
                               shell_quote(status_file.string()) + ") >/dev/null 2>&1 & echo $!");
        while (!subshell.empty() && subshell.back() == '\n') subshell.pop_back();
    }
    std::string close() const { return close_and_status(subshell, status_file); }
};

struct Session {
    VirtualDisplay& x;
    fs::path work;
    Screen screen;

    RealInput hands{x.display};

    static void pause(int ms) { RealInput::pause(ms); }
    void move(int px, int py) const { hands.move(px, py); }
    void click(int px, int py) const { hands.click(px, py); }
    void key(const std::string& name, const std::string& modifier) const { hands.key(name, modifier); }
    void drag(int fx, int fy, int tx, int ty) const { hands.drag(fx, fy, tx, ty); }
    // Grabs until `found` holds; false when it never does within 30 s.
    bool until(const std::function<bool(const Screen&)>& found) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            if (grab(screen, work / "screen.rgb") && found(screen)) return true;
            pause(100);
        }
        return false;
    }
    void keep(const std::string& name) const {
        run_command("import -display " + x.display + " -window root " + shell_quote((artifact_dir() / name).string()) +
                    " 2>/dev/null");
    }
};

// The side panel's edge: the column inside the window that is the edge colour all the way
// down the middle of the window.
std::optional<int> side_edge(const Screen& s) {
    for (int x = WIN_X + 400; x < WIN_X + WIN_W - 100; ++x) {
        bool line = true;
        for (int y = WIN_Y + 300; y < WIN_Y + 700 && line; y += 7) line = Screen::near(s.at(x, y), EDGE, 3);
        if (line) return x;
    }
    return std::nullopt;
}

// The cleanup panel: its top and bottom borders are the only long runs of the edge colour
// in the lower part of the chart area.
Area cleanup_panel(const Screen& s, int edge) {
    Area box{WIN_X + WIN_W, WIN_Y + WIN_H, 0, 0};
    for (int y = WIN_Y + 400; y < WIN_Y + WIN_H; ++y) {
        int run = 0;
        for (int x = WIN_X + 2; x < edge - 3; ++x) {
            run = Screen::near(s.at(x, y), EDGE, 3) ? run + 1 : 0;
            if (run == 150) box = {std::min(box.x0, x - 149), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
            if (run > 150) box.x1 = std::max(box.x1, x);
        }
    }
    return box;
}

// The box of the horizontal runs of 12 to 30 pixels of colour `c` in `a`: a small solid
// square, not the long lines of an outline nor the strokes of text.
Area square_in(const Screen& s, Area a, Rgb c) {
    Area box{a.x1, a.y1, a.x0, a.y0};
    for (int y = a.y0; y < a.y1; ++y) {
        int run = 0;
        for (int x = a.x0; x <= a.x1; ++x) {
            if (x < a.x1 && Screen::near(s.at(x, y), c, 3)) {
                ++run;
                continue;
            }
            if (run >= 12 && run <= 30 && x - run > a.x0)
                box = {std::min(box.x0, x - run), std::min(box.y0, y), std::max(box.x1, x - 1), std::max(box.y1, y)};
            run = 0;
        }
    }
    return box;
}

bool bright(Rgb c) { return c.r + c.g + c.b > 300; }

// Where the chart is: the centre of the chart area, and the first ring's segment to its right.
struct Chart {
    Area area;
    int cx, cy;
    int seg_x;  // a point well inside the first ring at 3 o'clock
    Rgb seg;
};

std::optional<Chart> find_chart(const Screen& s, int edge) {
    Chart c;
    c.area = {WIN_X + 2, WIN_Y + 150, edge - 3, WIN_Y + WIN_H - 120};
    c.cx = (WIN_X + edge) / 2;
    c.cy = WIN_Y + 476;
    // The first run of ten bright pixels of one colour to the right of the centre: a segment's
    // fill, not the centre's label.
    int x = c.cx;
    const auto fill_starts = [&](int at) {
        for (int i = 0; i < 10; ++i)
            if (!bright(s.at(at + i, c.cy)) || !Screen::near(s.at(at + i, c.cy), s.at(at, c.cy), 0)) return false;
        return true;
    };
    while (x < edge - 30 && !fill_starts(x)) ++x;
    if (x >= edge - 30) return std::nullopt;
    c.seg_x = x + 20;
    c.seg = s.at(c.seg_x, c.cy);
    return c;
}

// An orange-edged notice above the chart.
bool notice_shown(const Screen& s, int edge) {
    int n = 0;
    for (int y = WIN_Y + 85; y < WIN_Y + 200; ++y)
        for (int x = WIN_X + 100; x < edge - 100; ++x) {
            const Rgb p = s.at(x, y);
            n += p.r > 120 && p.r - p.b > 60 && p.g - p.b > 30 && p.r > p.g;
        }
    return n > 300;
}

struct Started {
    int edge = 0;
    Chart chart;
    Area panel;
};

// Waits for the rings page with its chart and the empty cleanup panel.
std::optional<Started> wait_for_rings(Session& s) {
    Started st;
    const bool shown = s.until([&](const Screen& screen) {
        const auto edge = side_edge(screen);
        if (!edge) return false;
        const auto chart = find_chart(screen, *edge);
        const Area panel = cleanup_panel(screen, *edge);
        if (!chart || panel.empty() || panel.y1 - panel.y0 < 30) return false;
        st = {*edge, *chart, panel};
        return true;
    });
    if (!shown) return std::nullopt;
    // The chart grows in: take its colours once it stands still.
    if (!test::grab_when_still(s.screen, s.work / "screen.rgb")) return std::nullopt;
    const auto chart = find_chart(s.screen, st.edge);
    if (!chart) return std::nullopt;
    st.chart = *chart;
    return st;
}

// The program on its own virtual screen, scanning `folder`, up to the rings page.
struct OnScreen {
    VirtualDisplay x;
    Program program;
    Session s;
    std::optional<Started> started;
    OnScreen(const fs::path& home, const fs::path& folder)
        : x(home), program(x.display, home, folder), s{x, home, x.screen()} {
        if (!x.display.empty()) started = wait_for_rings(s);
    }
};

// Drags the chart's segment onto the panel and waits for the review button; returns it.
Area drop_on_panel(Session& s, const Started& st) {
    s.drag(st.chart.seg_x, st.chart.cy, st.panel.cx(), st.panel.y1 - 20);
    Area button{1, 1, 0, 0};
    s.until([&](const Screen& screen) {
        const Area panel = cleanup_panel(screen, st.edge);
        if (panel.empty()) return false;
        button = box_of(screen, panel, PANEL_BUTTON, 6);
        return !button.empty() && count_in(screen, panel, PANEL_BUTTON, 6) > 3000;
    });
    return button;
}

// The dialog's primary button once it is lit; empty when it never is.
Area lit_primary(Session& s, const Started& st) {
    Area primary{1, 1, 0, 0};
    const Area middle{WIN_X + 200, WIN_Y + 150, st.edge - 50, WIN_Y + WIN_H - 150};
    s.until([&](const Screen& screen) {
        primary = box_of(screen, middle, DIALOG_BUTTON, 3);
        return !primary.empty() && count_in(screen, middle, DIALOG_BUTTON, 3) > 2000;
    });
    return primary;
}

// Ticks the acknowledgement a dialog with risky items asks for (the solid square near the left
// edge of its dark red box, in `middle`) and presses the primary button once it is lit.
::testing::AssertionResult tick_and_confirm(Session& s, const Started& st, const Area& middle) {
    const Area red_box = box_of(s.screen, middle, ACK_FILL, 2);
    if (red_box.empty()) return ::testing::AssertionFailure() << "no acknowledgement box";
    const Area tick = square_in(s.screen, Area{red_box.x0, red_box.y0, red_box.x0 + 60, red_box.y1}, WIDGET);
    if (tick.empty()) return ::testing::AssertionFailure() << "no tick box";
    s.click(tick.cx(), tick.cy());
    const Area primary = lit_primary(s, st);
    if (primary.empty()) return ::testing::AssertionFailure() << "the tick did not wake the primary button";
    s.click(primary.x1 - 30, primary.y1 - 8);
    return ::testing::AssertionSuccess();
}

TEST(CleanupWindow, ADraggedSegmentGoesToTheTrashAndComesBackByCtrlZAndByThePutBackLink) {
    ASSERT_EQ(run_command("for p in xdotool Xvfb import; do command -v $p; done | wc -l"), "3\n")
        << "scripts/install-deps installs the X tools";
    TempDir home;
    TempDir fixture;  // on the same file system as the home folder: its Trash is the home Trash
    const fs::path videos = fixture.path / "old_videos";
    const std::string a = noise(400'000, 1), b = noise(400'000, 2), c = noise(400'000, 3);
    fixture.write_file("old_videos/a.mp4", a);
    fixture.write_file("old_videos/b.mp4", b);
    fixture.write_file("old_videos/c.mp4", c);
    fixture.write_file("other/x.bin", noise(200'000, 4));
    fixture.write_file("notes.txt", noise(100'000, 5));
    const fs::path trash = home.path / ".local/share/Trash";
    const auto back_whole = [&] {
        return read_file(videos / "a.mp4") == a && read_file(videos / "b.mp4") == b &&
               read_file(videos / "c.mp4") == c && !fs::exists(trash / "files/old_videos") &&
               !fs::exists(trash / "info/old_videos.trashinfo");
    };
    const auto poll = [](const std::function<bool()>& done) {
        for (int i = 0; i < 300; ++i) {
            if (done()) return true;
            Session::pause(100);
        }
        return false;
    };

    OnScreen run(home.path, fixture.path);
    Session& s = run.s;
    const std::optional<Started>& started = run.started;
    ASSERT_TRUE(started) << "the chart and the cleanup panel never showed";
    const Area chart_area = started->chart.area;
    const Rgb seg = started->chart.seg;
    const int seg_pixels = count_in(s.screen, chart_area, seg, 0);
    ASSERT_GT(seg_pixels, 5000) << "old_videos is the largest segment of the first ring";

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "put back with Ctrl+Z" : "put back with the panel's link");
        // The segment dropped on the panel: its size, "1 item" and the review button.
        const Area button = drop_on_panel(s, *started);
        ASSERT_FALSE(button.empty()) << "the panel never offered the review";
        if (round == 0) s.keep("cleanup_window_panel.png");

        // The dialog lists the item; the keyboard starts on Cancel, the click confirms.
        s.click(button.cx(), button.cy());
        const Area primary = lit_primary(s, *started);
        ASSERT_FALSE(primary.empty()) << "the dialog never showed its primary button";
        if (round == 0) s.keep("cleanup_window_dialog.png");
        EXPECT_TRUE(fs::exists(videos)) << "nothing moves before the confirmation";
        s.click(primary.x1 - 30, primary.y1 - 8);

        // In the Trash with its original path; gone from the chart; the notice tells.
        ASSERT_TRUE(poll([&] { return !fs::exists(videos) && fs::exists(trash / "info/old_videos.trashinfo"); }))
            << "the folder never reached the Trash";
        EXPECT_EQ(read_file(trash / "files/old_videos/b.mp4"), b);
        EXPECT_NE(read_file(trash / "info/old_videos.trashinfo").find("Path=" + videos.string() + "\n"), std::string::npos)
            << read_file(trash / "info/old_videos.trashinfo");
        if (!run_command("command -v trash-list").empty()) {
            const std::string listed = run_command("env -u XDG_DATA_HOME HOME=" + shell_quote(home.path.string()) + " trash-list");
            EXPECT_NE(listed.find(" " + videos.string() + "\n"), std::string::npos) << listed;
        }
        EXPECT_TRUE(s.until([&](const Screen& screen) {
            return count_in(screen, chart_area, seg, 0) < 50 && notice_shown(screen, started->edge);
        })) << "the chart still shows the folder, or no notice";
        if (round == 0) s.keep("cleanup_window_after_move.png");

        if (round == 0) {
            s.move(started->chart.area.x0 + 40, started->chart.area.y1 - 40);
            s.key("z", "ctrl");
        } else {
            // The link under the panel's hint: "Put back 1 item (Ctrl+Z)".
            Area link{1, 1, 0, 0};
            ASSERT_TRUE(s.until([&](const Screen& screen) {
                link = box_of(screen, cleanup_panel(screen, started->edge), LINK, 30);
                return !link.empty() && link.x1 - link.x0 > 60;
            })) << "no put-back link";
            s.click(link.cx(), link.cy());
        }
        ASSERT_TRUE(poll(back_whole)) << "the folder did not come back whole";
        EXPECT_TRUE(s.until([&](const Screen& screen) { return count_in(screen, chart_area, seg, 0) > seg_pixels / 2; }))
            << "the chart shows the folder again";
    }
    EXPECT_EQ(run.program.close(), "0");
}

// A tmpfs made read-only after the fixture is written: no Trash can be used or made there.
struct ReadOnlyMount {
    fs::path dir;
    bool mounted = false;
    explicit ReadOnlyMount(const fs::path& at) : dir(at) {
        fs::create_directories(dir);
        mounted = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=8m") == 0;
    }
    bool seal() const { return ::mount("tmpfs", dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=8m") == 0; }
    ~ReadOnlyMount() {
        if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
    }
};

TEST(CleanupWindow, AnItemNoTrashCanTakeIsRedWaitsForTheTickAndStaysInPlace) {
    ASSERT_EQ(run_command("for p in xdotool Xvfb import; do command -v $p; done | wc -l"), "3\n");
    TempDir home;
    ReadOnlyMount place(home.path / "stick");
    if (!place.mounted) GTEST_SKIP() << "mounting a tmpfs needs root";
    const std::string big = noise(1'000'000, 7);
    {
        std::ofstream(place.dir / "big.bin", std::ios::binary) << big;
        std::ofstream(place.dir / "small.txt", std::ios::binary) << noise(100'000, 8);
    }
    ASSERT_TRUE(place.seal());

    OnScreen run(home.path, place.dir);
    Session& s = run.s;
    const std::optional<Started>& started = run.started;
    ASSERT_TRUE(started) << "the chart and the cleanup panel never showed";
    const Area button = drop_on_panel(s, *started);
    ASSERT_FALSE(button.empty());

    // The dialog names the risk in red; its primary button stays dim until the tick.
    s.click(button.cx(), button.cy());
    const Area middle{WIN_X + 200, WIN_Y + 150, started->edge - 50, WIN_Y + WIN_H - 150};
    ASSERT_TRUE(s.until([&](const Screen& screen) { return count_in(screen, middle, DANGER_TEXT, 10) > 150; }))
        << "no item named in red";
    s.keep("cleanup_window_risky_dialog.png");
    EXPECT_LT(count_in(s.screen, middle, DIALOG_BUTTON, 3), 500) << "the primary button waits for the tick";
    // The tick box sits at the left of the dark red acknowledgement box, under the row.
    const Area red_box = box_of(s.screen, middle, ACK_FILL, 2);
    ASSERT_FALSE(red_box.empty());
    // A click on the dim button does nothing.
    const Area dim = box_of(s.screen, Area{red_box.x0, red_box.y1, red_box.x1 + 10, middle.y1}, DIM_BUTTON, 6);
    ASSERT_FALSE(dim.empty()) << "the dim primary button";
    s.click(dim.x1 - 30, dim.y1 - 8);
    Session::pause(500);
    grab(s.screen, s.work / "screen.rgb");
    EXPECT_GT(count_in(s.screen, middle, DANGER_TEXT, 10), 150) << "the dialog is still open";

    ASSERT_TRUE(tick_and_confirm(s, *started, middle));

    // The notice says it stayed; the file is where it was, whole, and no Trash was made.
    EXPECT_TRUE(s.until([&](const Screen& screen) { return notice_shown(screen, started->edge); }));
    s.keep("cleanup_window_risky_after.png");
    EXPECT_EQ(read_file(place.dir / "big.bin"), big);
    EXPECT_FALSE(fs::exists(home.path / ".local/share/Trash/files/big.bin"));
    EXPECT_EQ(run.program.close(), "0");
}

// Three folders queued one after the other: the dialog lists the three rows; the cross of one
// row takes it out of the list, the others stay.
TEST(CleanupWindow, SeveralQueuedItemsAreListedAndOneLeavesByItsCross) {
    ASSERT_EQ(run_command("for p in xdotool Xvfb import; do command -v $p; done | wc -l"), "3\n");
    TempDir home;
    TempDir fixture;
    // Shares of about a half, a third and a sixth: the first ring's segments run clockwise
    // from 12 o'clock, largest first.
    fixture.write_file("large/a.bin", noise(600'000, 11));
    fixture.write_file("middle/b.bin", noise(400'000, 12));
    fixture.write_file("small/c.bin", noise(200'000, 13));

    OnScreen run(home.path, fixture.path);
    Session& s = run.s;
    ASSERT_TRUE(run.started) << "the chart and the cleanup panel never showed";
    const Started& st = *run.started;
    // A point in the first ring at `turn` of the full circle from 12 o'clock.
    const double radius = st.chart.seg_x - st.chart.cx;
    const auto at_turn = [&](double turn) {
        const double angle = turn * 2 * 3.14159265358979;
        return std::pair<int, int>{st.chart.cx + static_cast<int>(radius * std::sin(angle)),
                                   st.chart.cy - static_cast<int>(radius * std::cos(angle))};
    };
    Area button{1, 1, 0, 0};
    for (const double turn : {0.25, 0.66, 0.92}) {
        const auto [x, y] = at_turn(turn);
        s.drag(x, y, st.panel.cx(), st.panel.y1 - 20);
        s.until([&](const Screen& screen) {
            button = box_of(screen, cleanup_panel(screen, st.edge), PANEL_BUTTON, 6);
            return !button.empty();
        });
    }
    ASSERT_FALSE(button.empty()) << "the panel never offered the review";
    s.keep("cleanup_window_panel_three.png");

    s.click(button.cx(), button.cy());
    const Area primary = lit_primary(s, st);
    ASSERT_FALSE(primary.empty()) << "the dialog never showed its primary button";
    const Area middle{WIN_X + 200, WIN_Y + 150, st.edge - 50, WIN_Y + WIN_H - 150};
    const Area stripes = box_of(s.screen, middle, ROW_STRIPE, 3);
    ASSERT_FALSE(stripes.empty()) << "no row stripes";
    // One stripe a row, down the stripes' column.
    const auto rows_listed = [&](const Screen& screen) {
        int runs = 0;
        bool inside = false;
        for (int y = stripes.y0 - 5; y <= stripes.y1 + 5; ++y) {
            const bool on = Screen::near(screen.at(stripes.x0 + 1, y), ROW_STRIPE, 3);
            runs += on && !inside ? 1 : 0;
            inside = on;
        }
        return runs;
    };
    EXPECT_EQ(rows_listed(s.screen), 3);
    s.keep("cleanup_window_dialog_three.png");

    // The first row's cross: at the row's right end, 485 points right of its stripe, level
    // with the stripe's middle; the points' size from the stripes (two rows of 60 points and
    // a stripe of 32).
    const double ppp = (stripes.y1 - stripes.y0 + 1) / 152.0;
    s.click(stripes.x0 + static_cast<int>(485 * ppp), stripes.y0 + static_cast<int>(16 * ppp));
    EXPECT_TRUE(s.until([&](const Screen& screen) { return rows_listed(screen) == 2; }))
        << "the list did not lose one of its three rows";
    s.keep("cleanup_window_dialog_two.png");
    EXPECT_FALSE(lit_primary(s, st).empty()) << "the dialog stays open with two rows";
    EXPECT_TRUE(fs::exists(fixture.path / "large/a.bin") && fs::exists(fixture.path / "middle/b.bin"));
    EXPECT_EQ(run.program.close(), "0");
}

// Whether the panel offers the review (an item is queued): with the pointer resting on the
// panel, as after a drop, the button shows in the delete colour.
bool review_offered(Session& s, const Started& st) {
    s.move(st.panel.cx(), st.panel.y1 - 20);
    Session::pause(600);
    if (!grab(s.screen, s.work / "screen.rgb")) return false;
    const Area panel = cleanup_panel(s.screen, st.edge);
    return !panel.empty() && count_in(s.screen, panel, PANEL_BUTTON, 6) > 3000;
}

TEST(CleanupWindow, AFolderHoldingAMountIsRefusedAndTheMountAndItsFilesStayWhereTheyWere) {
    ASSERT_EQ(run_command("for p in xdotool Xvfb import; do command -v $p; done | wc -l"), "3\n");
    TempDir home;
    TempDir fixture;
    const std::string ours = noise(600'000, 11), theirs = noise(300'000, 12);
    fixture.write_file("project/build.bin", ours);
    fixture.write_file("other/x.bin", noise(100'000, 13));
    // Another file system inside the folder, mounted before the scan: the scan steps over it.
    auto mount = test::ScopedMount::tmpfs(fixture.path / "project/cache/mnt");
    if (!mount.mounted) GTEST_SKIP() << "mounting a tmpfs needs root: " << mount.error;
    fixture.write_file("project/cache/mnt/their.bin", theirs);
    const auto mounted_still = [&] {
        struct stat inner {}, outer {};
        return ::stat((fixture.path / "project/cache/mnt").c_str(), &inner) == 0 &&
               ::stat((fixture.path / "project/cache").c_str(), &outer) == 0 && inner.st_dev != outer.st_dev;
    };

    OnScreen run(home.path, fixture.path);
    Session& s = run.s;
    const std::optional<Started>& started = run.started;
    ASSERT_TRUE(started) << "the chart and the cleanup panel never showed";
    // The project folder is the largest segment of the first ring; dropped on the panel it is
    // refused with the notice, and the panel never offers the review.
    s.drag(started->chart.seg_x, started->chart.cy, started->panel.cx(), started->panel.y1 - 20);
    EXPECT_TRUE(s.until([&](const Screen& screen) { return notice_shown(screen, started->edge); }))
        << "no notice said why";
    s.keep("cleanup_window_mount_refused.png");
    EXPECT_FALSE(review_offered(s, *started)) << "the folder was queued";
    // The Delete key on the chart's selection is one more way in: refused the same way.
    s.click(started->chart.seg_x, started->chart.cy);
    Session::pause(700);
    s.move(started->chart.area.x0 + 40, started->chart.area.y1 - 40);
    s.key("Delete", "ctrl");
    Session::pause(1000);
    EXPECT_FALSE(review_offered(s, *started)) << "the folder was queued";

    EXPECT_TRUE(mounted_still()) << "the mount left its place";
    EXPECT_EQ(read_file(fixture.path / "project/cache/mnt/their.bin"), theirs);
    EXPECT_EQ(read_file(fixture.path / "project/build.bin"), ours);
    EXPECT_FALSE(fs::exists(home.path / ".local/share/Trash/files/project"));
    EXPECT_EQ(run.program.close(), "0");
}

TEST(CleanupWindow, ALinkSwappedIntoTheQueuedPathMovesNothingOutsideTheScannedFolder) {
    ASSERT_EQ(run_command("for p in xdotool Xvfb import; do command -v $p; done | wc -l"), "3\n");
    TempDir home;
    TempDir outside;
    const fs::path fixture = outside.make_dir("scan");
    const std::string ours = noise(900'000, 21), decoy = noise(900'000, 22);
    outside.write_file("scan/project/notes.bin", ours);
    outside.write_file("scan/project/small.txt", noise(100'000, 23));
    outside.write_file("scan/other/x.bin", noise(200'000, 24));
    outside.write_file("elsewhere/project/notes.bin", decoy);

    OnScreen run(home.path, fixture);
    Session& s = run.s;
    const std::optional<Started>& started = run.started;
    ASSERT_TRUE(started) << "the chart and the cleanup panel never showed";
    // Into the project folder: its largest file is then the first ring's largest segment.
    s.click(started->chart.seg_x, started->chart.cy);
    Session::pause(1500);
    ASSERT_TRUE(test::grab_when_still(s.screen, s.work / "screen.rgb"));
    const auto inside = find_chart(s.screen, started->edge);
    ASSERT_TRUE(inside) << "no chart inside the folder";
    Started zoomed = *started;
    zoomed.chart = *inside;
    const Area button = drop_on_panel(s, zoomed);
    ASSERT_FALSE(button.empty()) << "notes.bin was not queued";

    // A link put into the middle of the queued path, after queueing and before the review.
    fs::rename(fixture / "project", fixture / "project.real");
    fs::create_directory_symlink(outside.path / "elsewhere/project", fixture / "project");

    s.click(button.cx(), button.cy());
    const Area middle{WIN_X + 200, WIN_Y + 150, started->edge - 50, WIN_Y + WIN_H - 150};
    ASSERT_TRUE(s.until([&](const Screen& screen) { return count_in(screen, middle, DANGER_TEXT, 10) > 150; }))
        << "the dialog did not name the changed item in red";
    s.keep("cleanup_window_link_swapped_dialog.png");
    // Confirmed anyway, after the tick the dialog asks for.
    ASSERT_TRUE(tick_and_confirm(s, *started, middle));

    EXPECT_TRUE(s.until([&](const Screen& screen) { return notice_shown(screen, started->edge); }));
    s.keep("cleanup_window_link_swapped_after.png");
    Session::pause(500);
    EXPECT_EQ(read_file(outside.path / "elsewhere/project/notes.bin"), decoy) << "a file outside the scan moved";
    EXPECT_EQ(read_file(fixture / "project.real/notes.bin"), ours);
    EXPECT_FALSE(fs::exists(home.path / ".local/share/Trash/files/notes.bin"));
    // The item stays queued: the panel still offers its review.
    EXPECT_TRUE(review_offered(s, *started)) << "the item left the queue";
    EXPECT_EQ(run.program.close(), "0");
}

}  // namespace
}  // namespace qf
