// The duplicate finder in the real program under a virtual X server, driven by real pointer
// events (press, pause, release), over a folder whose groups are known: a file with three
// copies, a file with two, two names of one file (hard links, no duplicate), a copy that
// differs in its last byte and eight large files that differ only deep inside (read whole, so
// the running search can be seen). "Find duplicates" in the details starts the search; its
// progress shows; the groups come ordered by the space they free with the oldest copy kept;
// "Queue all extra copies" queues the extra copies; a move after the kept copy changed is
// refused and moves nothing, and so is one after its time was put back; after "Search again"
// the move leaves every kept copy in place and the private Trash holds exactly the extra
// copies. Screenshots of the running search, the groups and the queued state are kept beside
// the build.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "support/fixture_tree.h"
#include "support/temp_dir.h"
#include "virtual_screen.h"

// Last: Xlib's macros (None, Status) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Its own namespace: test files are compiled in batches (tests/CMakeLists.txt), and its helpers'
// names are also used by other files' helpers.
namespace qf::dupes_window_test {
namespace {

namespace fs = std::filesystem;
using test::Area;
using test::box_of;
using test::count_in;
using test::Rgb;
using test::run_command;
using test::runs_on_row;
using test::wide_box;
using test::Screen;
using test::shell_quote;
using test::TempDir;
using test::VirtualDisplay;

constexpr Rgb ACCENT{255, 77, 90};
constexpr Rgb WIDGET{44, 46, 54};        // buttons at rest
constexpr Rgb LIST_BG{32, 34, 40};       // the groups card's scrolling list
constexpr Rgb MOVE_RED{200, 70, 70};     // "Review & Move to Trash" and the dialog's move button
constexpr Rgb NOTICE_EDGE{157, 111, 52};  // the warning notice's border
// The 1360 x 860 window centred on the 1600 x 1000 screen; 1.15 pixels per point at 96 dpi.
constexpr int WIN_X = 120, WIN_Y = 70, WIN_W = 1360, WIN_H = 860;
constexpr float PPP = 1.15f;
constexpr float ROW = 26 * PPP;  // one row of the group list

constexpr Area WINDOW{WIN_X, WIN_Y, WIN_X + WIN_W, WIN_Y + WIN_H};
constexpr Area PANEL{WIN_X + 1000, WIN_Y + 50, WIN_X + WIN_W, WIN_Y + WIN_H};
constexpr Area CHART{WIN_X, WIN_Y + 50, WIN_X + 1000, WIN_Y + WIN_H};

const fs::path& artifact_dir() {
    static const fs::path dir = fs::path(QUENFARL_EXE).parent_path().parent_path().parent_path();
    return dir;
}

// File contents from a fixed seed: equal seeds give equal files.
void write_random(const fs::path& path, std::size_t size, std::uint64_t seed) {
    fs::create_directories(path.parent_path());
    std::mt19937_64 rng(seed);
    std::string data(size, '\0');
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        const std::uint64_t v = rng();
        std::memcpy(&data[i], &v, 8);
    }
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

void set_mtime(const fs::path& path, time_t secs) {
    const timeval times[2] = {{secs, 0}, {secs, 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0) << path;
}

struct Session {
    VirtualDisplay& x;
    fs::path work;
    Screen screen;
    Display* display = nullptr;

    Session(VirtualDisplay& v, fs::path w) : x(v), work(std::move(w)), screen(v.screen()) {
        display = XOpenDisplay(x.display.c_str());
    }
    ~Session() {
        if (display) XCloseDisplay(display);
    }
    void xdo(const std::string& args) const { run_command("DISPLAY=" + x.display + " xdotool " + args + " 2>/dev/null"); }
    static void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    void click(int px, int py) const {
        xdo("mousemove " + std::to_string(px) + " " + std::to_string(py));
        pause(120);
        xdo("mousedown 1");
        pause(90);
        xdo("mouseup 1");
        pause(150);
    }
    // The screen as it is now, read straight from the server (a few milliseconds, fast
    // enough to catch a search that runs for a second), all of it or only `part`.
    const Screen& look(std::optional<Area> part = std::nullopt) {
        const Area a = part.value_or(Area{0, 0, x.width, x.height});
        screen.pixels.resize(static_cast<std::size_t>(x.width) * x.height * 3);
        XImage* image = XGetImage(display, DefaultRootWindow(display), a.x0, a.y0, static_cast<unsigned>(a.x1 - a.x0),
                                  static_cast<unsigned>(a.y1 - a.y0), AllPlanes, ZPixmap);
        if (!image) return screen;
        const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                            image->red_mask == 0xff0000 && image->green_mask == 0xff00 && image->blue_mask == 0xff;
        for (int py = a.y0; py < a.y1; ++py)
            for (int px = a.x0; px < a.x1; ++px) {
                unsigned char* out = &screen.pixels[(static_cast<std::size_t>(py) * x.width + px) * 3];
                if (direct) {
                    const auto* in = reinterpret_cast<const unsigned char*>(image->data) +
                                     static_cast<std::size_t>(py - a.y0) * image->bytes_per_line + (px - a.x0) * 4;
                    out[0] = in[2], out[1] = in[1], out[2] = in[0];
                    continue;
                }
                const unsigned long p = XGetPixel(image, px - a.x0, py - a.y0);
                out[0] = static_cast<unsigned char>((p >> 16) & 0xff);
                out[1] = static_cast<unsigned char>((p >> 8) & 0xff);
                out[2] = static_cast<unsigned char>(p & 0xff);
            }
        XDestroyImage(image);
        return screen;
    }
    // Looks until `seen` holds for the screen (or for `part` of it), at most `secs`.
    template <class Seen>
    bool until(Seen seen, double secs = 30, std::optional<Area> part = std::nullopt) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(secs);
        while (std::chrono::steady_clock::now() < end) {
            if (seen(look(part))) return true;
            pause(part ? 5 : 50);
        }
        return false;
    }
    // Looks until two looks a moment apart are the same (an animation or a tooltip has gone).
    bool still(double secs = 10) {
        std::vector<unsigned char> last;
        return until(
            [&](const Screen& sc) {
                const bool same = sc.pixels == last;
                last = sc.pixels;
                if (!same) pause(150);
                return same;
            },
            secs);
    }
    // Writes the last screen looked at as a PNG file beside the build.
    void keep(const std::string& name) const {
        const fs::path raw = work / "keep.rgb";
        std::ofstream(raw, std::ios::binary)
            .write(reinterpret_cast<const char*>(screen.pixels.data()), static_cast<std::streamsize>(screen.pixels.size()));
        run_command("convert -size " + std::to_string(x.width) + "x" + std::to_string(x.height) + " -depth 8 rgb:" +
                    shell_quote(raw.string()) + " " + shell_quote((artifact_dir() / name).string()) + " 2>/dev/null");
    }
};

// The details' actions row: the first row of the panel with three buttons; "Find duplicates"
// is its last. Empty when it does not show.
Area find_duplicates_button(const Screen& s) {
    for (int y = PANEL.y0; y < PANEL.y1; ++y) {
        const std::vector<Area> runs = runs_on_row(s, PANEL, y, WIDGET, 40);
        if (runs.size() >= 3) return {runs[2].x0, y, runs[2].x1, y + 20};
    }
    return {1, 1, 0, 0};
}

// The accent in the panel right of the running search's spinner: the progress bar (a few
// pixels tall) or "Queue all extra copies" (a button).
// Both lie in the panel's upper part, above the options and the list.
constexpr int UPPER_PANEL_HEIGHT = 420;
Area accent_band(const Screen& s) {
    return box_of(s, Area{PANEL.x0 + 30, PANEL.y0, PANEL.x1, PANEL.y0 + UPPER_PANEL_HEIGHT}, ACCENT, 0);
}

Area queue_all_button(const Screen& s, std::optional<Area> band_seen = std::nullopt) {
    const Area band = band_seen.value_or(accent_band(s));
    return !band.empty() && band.y1 - band.y0 > 18 ? band : Area{1, 1, 0, 0};
}

Area progress_bar(const Screen& s, std::optional<Area> band_seen = std::nullopt) {
    const Area band = band_seen.value_or(accent_band(s));
    return !band.empty() && band.y1 - band.y0 < 12 ? band : Area{1, 1, 0, 0};
}

// "Search again": the lowest button in the panel, at the bottom of its options card, which
// keeps to the panel's foot under the results. Empty while a search runs: the button is left
// out and the options card follows the running search's card, well above the foot.
Area search_again_button(const Screen& s) {
    for (int y = PANEL.y1 - 1; y > PANEL.y1 - 120; --y) {
        const std::vector<Area> runs = runs_on_row(s, PANEL, y, WIDGET, 40);
        if (runs.empty()) continue;
        const int x0 = runs.front().x0, x1 = runs.front().x1;
        return {x0, y - 24, x1, y};
    }
    return {1, 1, 0, 0};
}

std::set<std::string> trashed_paths(const fs::path& home) {
    std::set<std::string> out;
    const fs::path info = home / ".local/share/Trash/info";
    if (!fs::is_directory(info)) return out;
    for (const auto& e : fs::directory_iterator(info)) {
        std::ifstream in(e.path());
        for (std::string line; std::getline(in, line);)
            if (line.rfind("Path=", 0) == 0) out.insert(line.substr(5));
    }
    return out;
}

TEST(DuplicateFinderOnScreen, SearchQueueAndMoveTheExtraCopiesByRealClicks) {
    ASSERT_EQ(run_command("for p in xdotool Xvfb convert; do command -v $p; done | wc -l"), "3\n")
        << "scripts/install-deps installs the X tools";
    TempDir work;
    TempDir fixture;
    const fs::path home = work.path / "home";
    fs::create_directories(home);
    const fs::path& f = fixture.path;
    // beach: three copies, the one in photos the oldest and so the kept one; report: two, the
    // one in docs kept; disk.iso: one file under two names; beach-edited: beach but for its last
    // byte; big: eight files equal but for eight bytes at 100 MiB.
    write_random(f / "photos/beach.jpg", 3 << 20, 1);
    write_random(f / "backup/beach.jpg", 3 << 20, 1);
    write_random(f / "old/beach-copy.jpg", 3 << 20, 1);
    write_random(f / "docs/report.pdf", 2 << 20, 2);
    write_random(f / "archive/report.pdf", 2 << 20, 2);
    write_random(f / "links/disk.iso", 4 << 20, 3);
    fs::create_hard_link(f / "links/disk.iso", f / "links/disk-link.iso");
    write_random(f / "near/beach-edited.jpg", 3 << 20, 1);
    {
        std::fstream edit(f / "near/beach-edited.jpg", std::ios::binary | std::ios::in | std::ios::out);
        edit.seekg((3 << 20) - 1);
        const char last = static_cast<char>(edit.get() ^ 0x5a);
        edit.seekp((3 << 20) - 1);
        edit.put(last);
    }
    {
        std::string big(256u << 20, '\0');
        std::mt19937_64 rng(4);
        for (std::size_t i = 0; i < big.size(); i += 8) {
            const std::uint64_t v = rng();
            std::memcpy(&big[i], &v, 8);
        }
        fs::create_directories(f / "big");
        for (int i = 0; i < 8; ++i) {
            std::memcpy(&big[100u << 20], &i, sizeof i);
            std::ofstream(f / "big" / ("part" + std::to_string(i) + ".bin"), std::ios::binary)
                .write(big.data(), static_cast<std::streamsize>(big.size()));
        }
    }
    const time_t old_time = 1'600'000'000, newer = 1'650'000'000;
    for (const char* p : {"backup/beach.jpg", "old/beach-copy.jpg", "archive/report.pdf", "near/beach-edited.jpg"})
        set_mtime(f / p, newer);
    set_mtime(f / "photos/beach.jpg", old_time);
    set_mtime(f / "docs/report.pdf", old_time);

    VirtualDisplay x(work.path);
    ASSERT_FALSE(x.display.empty());
    const std::string status = (work.path / "status").string();
    const std::string pid = run_command(
        "(DISPLAY=" + x.display + " HOME=" + shell_quote(home.string()) + " XDG_CONFIG_HOME=" +
        shell_quote((home / ".config").string()) + " XDG_DATA_HOME=" + shell_quote((home / ".local/share").string()) +
        " LANGUAGE=en LC_ALL=C.UTF-8 " + shell_quote(QUENFARL_EXE) + " " + shell_quote(f.string()) +
        " >/dev/null 2>&1; echo $? >" + shell_quote(status) + ") >/dev/null 2>&1 & echo $!");
    Session s(x, work.path);
    ASSERT_NE(s.display, nullptr);

    // The details of the scanned folder, with "Find duplicates" in its actions row.
    Area find{1, 1, 0, 0};
    ASSERT_TRUE(s.until([&](const Screen& sc) { return !(find = find_duplicates_button(sc)).empty(); }, 60))
        << "the details with their actions never showed";
    s.still();  // the chart has grown in: the looks at the panel alone below keep the rest as it is
    s.click(find.cx(), find.y0 + 8);

    // The running search: its progress bar, caught while the large files are read, then the
    // results with their "Queue all extra copies" button.
    // The stage and its bar change as it goes: the first and the last running look are kept.
    // Only the panel's upper part, where the bar and the button show, is looked at while the
    // search runs (a sanitizer build reads pixels slowly); the first running look takes the
    // whole panel for the picture.
    const Area whole_panel{PANEL.x0 - 100, PANEL.y0, PANEL.x1, PANEL.y1};
    const Area upper_panel{PANEL.x0 - 100, PANEL.y0, PANEL.x1, PANEL.y0 + UPPER_PANEL_HEIGHT};
    int running_looks = 0;
    std::vector<unsigned char> first_running, last_running;
    Area queue_all{1, 1, 0, 0};
    ASSERT_TRUE(s.until(
        [&](const Screen& sc) {
            const Area band = accent_band(sc);
            if (!progress_bar(sc, band).empty()) {
                if (running_looks++ == 0) first_running = s.look(whole_panel).pixels;
                last_running = sc.pixels;
            }
            return !(queue_all = queue_all_button(sc, band)).empty();
        },
        120, upper_panel))
        << "the search never finished";
    s.look(whole_panel);
    // Under load the running search, its stages and its bar are caught and kept as pictures. On
    // a fast, quiet machine the whole search (its verification stops at the large files' first
    // difference, reading 800 MB from the page cache on every core) can end within a frame or
    // two, between two looks: the running look is then not asked for here (the stages' texts
    // and fractions are `DupesFigures.StagesAndFractions`).
    std::printf("running search seen on %d looks\n", running_looks);
    // Written now: a picture written while the search runs would miss the looks after it.
    const std::vector<unsigned char> done = s.screen.pixels;
    if (running_looks > 0) {
        s.screen.pixels = first_running;
        s.keep("dupes_window_running.png");
        s.screen.pixels = last_running;
        s.keep("dupes_window_running_last.png");
    }
    s.screen.pixels = done;

    // The groups: the list's rows are one row each, the largest gain first. Opening the first
    // group shows its copies and under them its footer with "Queue extra copies".
    const Area list = box_of(s.screen, Area{PANEL.x0, queue_all.y1 + 10, PANEL.x1, PANEL.y1}, LIST_BG, 0);
    ASSERT_FALSE(list.empty()) << "the groups list";
    const std::string away = "mousemove " + std::to_string(CHART.x0 + 60) + " " + std::to_string(CHART.y1 - 60);
    s.click(list.cx(), static_cast<int>(list.y0 + ROW * 0.5f));
    s.xdo(away);  // no row hovered
    Area footer{1, 1, 0, 0};
    ASSERT_TRUE(s.until([&](const Screen& sc) { return !(footer = box_of(sc, list, WIDGET, 0)).empty(); }, 10))
        << "the first group never opened";
    const int footer_row = static_cast<int>(std::lround((footer.cy() - list.y0) / ROW - 0.5f));
    EXPECT_EQ(footer_row, 4) << "the first group (the most to gain) holds the three copies of beach.jpg";
    // Its kept copy, marked by a filled accent dot, is the third copy in path order: photos.
    const Area kept_dot = box_of(s.screen, Area{list.x0, list.y0, list.x0 + 60, footer.y0}, ACCENT, 0);
    ASSERT_FALSE(kept_dot.empty()) << "the kept copy's mark";
    EXPECT_EQ(static_cast<int>((kept_dot.cy() - list.y0) / ROW), 3) << "photos/beach.jpg, the oldest copy";
    // The second group opens under the first one's footer: one dot more.
    s.click(list.cx(), static_cast<int>(list.y0 + ROW * 5.5f));
    s.xdo(away);
    ASSERT_TRUE(s.until(
        [&](const Screen& sc) {
            return box_of(sc, Area{list.x0, footer.y1 + 4, list.x0 + 60, list.y1}, ACCENT, 0).y0 > footer.y1;
        },
        10))
        << "the second group never opened with its kept copy marked";
    s.still();
    s.keep("dupes_window_groups.png");

    // "Queue all extra copies": the cleanup panel offers the move.
    s.click(queue_all.cx(), queue_all.cy());
    Area review{1, 1, 0, 0};
    ASSERT_TRUE(s.until([&](const Screen& sc) { return !(review = wide_box(sc, CHART, MOVE_RED, 60)).empty(); }, 20))
        << "nothing was queued";
    s.still();
    s.keep("dupes_window_queued.png");
    EXPECT_TRUE(queue_all_button(s.screen).empty()) << "nothing is left to queue";

    // The kept beach.jpg changes after the search: the move is refused and moves nothing. The
    // notice of the queueing goes first, so the next one is the refusal's.
    ASSERT_TRUE(s.until([&](const Screen& sc) { return count_in(sc, WINDOW, NOTICE_EDGE, 8) < 50; }, 30));
    set_mtime(f / "photos/beach.jpg", newer + 1000);
    // "Review & Move to Trash", then the dialog's move button; false when the dialog never opened.
    const auto review_and_move = [&] {
        s.click(review.cx(), review.cy());
        Area move{1, 1, 0, 0};
        if (!s.until(
                [&](const Screen& sc) {
                    move = wide_box(sc, WINDOW, MOVE_RED, 60);
                    return !move.empty() && move.y1 < review.y0;  // the dialog's button, above the dimmed panel
                },
                20))
            return false;
        s.click(move.cx(), move.cy());
        return true;
    };
    ASSERT_TRUE(review_and_move()) << "the confirmation dialog never opened";
    ASSERT_TRUE(s.until([&](const Screen& sc) { return count_in(sc, WINDOW, NOTICE_EDGE, 8) > 200; }, 20))
        << (s.keep("dupes_window_failed.png"), "no notice of the refusal");
    s.keep("dupes_window_refused.png");
    EXPECT_TRUE(trashed_paths(home).empty()) << "a refused move moves nothing";
    for (const char* p : {"backup/beach.jpg", "old/beach-copy.jpg", "archive/report.pdf"}) EXPECT_TRUE(fs::exists(f / p)) << p;

    // Its time put back, the kept copy is still not the one the search read (its change time
    // moved on, and a copy rewritten with other bytes could have its time put back too): the
    // move is refused again.
    set_mtime(f / "photos/beach.jpg", old_time);
    ASSERT_TRUE(s.until([&](const Screen& sc) { return count_in(sc, WINDOW, NOTICE_EDGE, 8) < 50; }, 30));
    ASSERT_TRUE(review_and_move()) << "the confirmation dialog never opened";
    ASSERT_TRUE(s.until([&](const Screen& sc) { return count_in(sc, WINDOW, NOTICE_EDGE, 8) > 200; }, 20))
        << (s.keep("dupes_window_failed.png"), "no notice of the second refusal");
    EXPECT_TRUE(trashed_paths(home).empty()) << "a kept copy with its time put back is still refused";

    // The way forward: "Search again" (the options card's button, the panel's lowest) reads the
    // kept copy as it is now; the extra copies stay queued or are queued again, and the move
    // goes ahead.
    Area again{1, 1, 0, 0};
    ASSERT_TRUE(s.until([&](const Screen& sc) { return !(again = search_again_button(sc)).empty(); }, 10))
        << (s.keep("dupes_window_failed.png"), "no \"Search again\"");
    s.click(again.cx(), again.cy());
    s.xdo(away);
    // The new search's results: "Search again" shows again once it has ended (it is left out
    // while a search runs).
    Session::pause(300);
    ASSERT_TRUE(s.until([&](const Screen& sc) { return !search_again_button(sc).empty() && progress_bar(sc).empty(); }, 120))
        << (s.keep("dupes_window_failed.png"), "the second search never finished");
    s.still();
    s.keep("dupes_window_searched_again.png");
    if (const Area again_all = queue_all_button(s.screen); !again_all.empty()) {
        s.click(again_all.cx(), again_all.cy());
        ASSERT_TRUE(s.until([&](const Screen& sc) { return queue_all_button(sc).empty(); }, 20)) << "nothing was queued";
    }
    ASSERT_TRUE(s.until([&](const Screen& sc) { return !(review = wide_box(sc, CHART, MOVE_RED, 60)).empty(); }, 20))
        << "the extra copies are not queued";
    ASSERT_TRUE(review_and_move()) << "the confirmation dialog never opened";
    const std::set<std::string> extras{(f / "backup/beach.jpg").string(), (f / "old/beach-copy.jpg").string(),
                                       (f / "archive/report.pdf").string()};
    ASSERT_TRUE(s.until([&](const Screen&) { return trashed_paths(home).size() >= extras.size(); }, 30))
        << "the move never happened";
    EXPECT_EQ(trashed_paths(home), extras);
    for (const char* p : {"photos/beach.jpg", "docs/report.pdf", "links/disk.iso", "links/disk-link.iso",
                          "near/beach-edited.jpg", "big/part0.bin", "big/part7.bin"})
        EXPECT_TRUE(fs::exists(f / p)) << p << " stays";
    for (const std::string& p : extras) EXPECT_FALSE(fs::exists(p)) << p << " went to the Trash";

    EXPECT_EQ(test::close_and_status(pid, status), "0");
}

// Ctrl+Q while the search reads large files: the window goes and the process with it, at
// once, as with a scan running (its workers are stopped, never waited for).
TEST(DuplicateFinderOnScreen, QuitWhileSearchingEndsTheProcessAtOnce) {
    ASSERT_EQ(run_command("for p in xdotool Xvfb taskset; do command -v $p; done | wc -l"), "3\n")
        << "scripts/install-deps installs the X tools";
    TempDir work;
    TempDir fixture;
    const fs::path home = work.path / "home";
    fs::create_directories(home);
    // Equal but for a byte deep inside: each is read whole. Read from the page cache on every
    // core, even these eight are compared in a tenth of a second, over before a look could see
    // the search or Ctrl+Q reach it: the program runs on one core (taskset below), where the
    // search lasts long enough to be seen and quit. One buffer makes them all (generating each
    // would cost more than the search).
    {
        std::string big(192u << 20, '\0');
        std::mt19937_64 rng(5);
        for (std::size_t i = 0; i < big.size(); i += 8) {
            const std::uint64_t v = rng();
            std::memcpy(&big[i], &v, 8);
        }
        fs::create_directories(fixture.path / "big");
        for (int i = 0; i < 8; ++i) {
            std::memcpy(&big[160u << 20], &i, sizeof i);
            std::ofstream(fixture.path / "big" / ("part" + std::to_string(i) + ".bin"), std::ios::binary)
                .write(big.data(), static_cast<std::streamsize>(big.size()));
        }
    }
    VirtualDisplay x(work.path);
    ASSERT_FALSE(x.display.empty());
    const std::string status = (work.path / "status").string();
    run_command("(DISPLAY=" + x.display + " HOME=" + shell_quote(home.string()) + " XDG_CONFIG_HOME=" +
                shell_quote((home / ".config").string()) + " LANGUAGE=en LC_ALL=C.UTF-8 taskset -c 0 " + shell_quote(QUENFARL_EXE) +
                " " + shell_quote(fixture.path.string()) + " >/dev/null 2>&1; echo $? >" + shell_quote(status) +
                ") >/dev/null 2>&1 &");
    Session s(x, work.path);
    ASSERT_NE(s.display, nullptr);
    Area find{1, 1, 0, 0};
    ASSERT_TRUE(s.until([&](const Screen& sc) { return !(find = find_duplicates_button(sc)).empty(); }, 60));
    s.click(find.cx(), find.y0 + 8);
    // Only the panel's upper part, at short intervals: the whole screen takes long enough to read
    // that a search over within a few frames could fall between two looks.
    const Area upper_panel{PANEL.x0 - 100, PANEL.y0, PANEL.x1, PANEL.y0 + UPPER_PANEL_HEIGHT};
    ASSERT_TRUE(s.until([&](const Screen& sc) { return !progress_bar(sc).empty(); }, 30, upper_panel))
        << (s.look(), s.keep("dupes_quit_failed.png"), "the search runs");
    s.xdo("keydown ctrl");
    Session::pause(40);
    s.xdo("keydown q");
    const auto pressed = std::chrono::steady_clock::now();
    Session::pause(60);
    s.xdo("keyup q keyup ctrl");
    // The shell that waits for the program writes its status the moment it ends.
    std::string code;
    while (code.empty() && std::chrono::steady_clock::now() - pressed < std::chrono::seconds(10)) {
        std::ifstream in(status);
        std::getline(in, code);
        Session::pause(20);
    }
    const auto took = std::chrono::steady_clock::now() - pressed;
    EXPECT_EQ(code, "0");
    EXPECT_LT(took, std::chrono::milliseconds(1000)) << "the process lingered";
}

}  // namespace
}  // namespace qf::dupes_window_test
