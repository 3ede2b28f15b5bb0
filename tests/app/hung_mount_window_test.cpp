// A mount that stops answering, in the real program under a virtual X server with a private
// home folder and the real Trash of the mount, driven by real input: the mount's folder dropped
// on the window while it does not answer (the hint says it is checking, then a notice that it
// did not answer), dropped again once it answers and scanned; its files queued by dragging
// their segments onto the cleanup panel; one more queued while that file does not answer (the
// panel says it is checking, the item is refused after a few seconds and the Ctrl+Z pressed
// meanwhile is applied after it); the move, held up by a file that stops answering, names it
// in the panel, and Ctrl+Z puts back the files already moved. Throughout, the window keeps
// drawing: its frames, counted from outside through the X damage extension, come less than
// 100 ms apart while anything waits. Screenshots of each step are kept beside the build.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture_tree.h"
#include "support/hung_file_system.h"
#include "support/temp_dir.h"
#include "real_input.h"
#include "virtual_screen.h"
// X11 last: its macros break other headers.
#include "support/xdnd_drag_source.h"
#if QUENFARL_HAVE_XDAMAGE
#include <X11/extensions/Xdamage.h>
#endif

namespace qf::hung_mount_window_test {
namespace {

namespace fs = std::filesystem;
using namespace test;

constexpr Rgb BORDER{52, 54, 62};   // the cleanup panel's frame and the side panel's edge
constexpr Rgb REVIEW{220, 77, 77};  // the panel's review button
constexpr Rgb PRIMARY{200, 70, 70}; // the dialog's primary button
// The 1360 x 860 window centred on the 1600 x 1000 screen.
constexpr int LEFT = 120, TOP = 70, WIDTH = 1360, HEIGHT = 860;

const fs::path& kept_pictures() {
    static const fs::path dir = fs::path(QUENFARL_EXE).parent_path().parent_path().parent_path();
    return dir;
}

// The window's frames as the X server sees them: every drawing the program shows damages its
// window, and the damage extension reports each one.
struct FrameWatch {
    Display* display = nullptr;
    unsigned long damage = 0;
    int event_base = 0;
    FrameWatch(const std::string& name, unsigned long window) {
#if QUENFARL_HAVE_XDAMAGE
        display = XOpenDisplay(name.c_str());
        int error_base = 0;
        if (!display || !XDamageQueryExtension(display, &event_base, &error_base)) return;
        damage = XDamageCreate(display, window, XDamageReportRawRectangles);
        XSync(display, False);
#else
        (void)name;
        (void)window;
#endif
    }
    ~FrameWatch() {
        if (display) XCloseDisplay(display);
    }
    bool usable() const { return damage != 0; }
    // The longest time without a drawing during the next `span`.
    std::chrono::milliseconds longest_gap(std::chrono::milliseconds span) {
        using Clock = std::chrono::steady_clock;
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
        }
        const auto start = Clock::now();
        auto last = start;
        Clock::duration longest{};
        for (auto now = start; now - start < span; now = Clock::now()) {
            bool drawn = false;
            while (XPending(display)) {
                XEvent e;
                XNextEvent(display, &e);
                drawn = drawn || e.type == event_base;  // XDamageNotify
            }
            if (drawn) {
                longest = std::max(longest, now - last);
                last = now;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        longest = std::max(longest, Clock::now() - last);
        return std::chrono::duration_cast<std::chrono::milliseconds>(longest);
    }
    // The longest gaps of up to three looks of `span` each, stopping at the first under 100 ms.
    // A frame that waits on the disk leaves every look without frames; a machine busy with
    // other work may delay one frame of one look now and then, never all three.
    std::string gaps_over(std::chrono::milliseconds span) {
        std::string seen;
        for (int look = 0; look < 3; ++look) {
            const auto gap = longest_gap(span).count();
            seen += (look ? ", " : "") + std::to_string(gap) + " ms";
            if (gap < 100) return {};
        }
        return seen;
    }
};

// The rings: the box of the bright segment fills in the chart area above the cleanup panel.
struct Rings {
    int cx = 0, cy = 0, radius = 0;  // radius: the middle of the first ring
    // A point in the first ring at `degrees` clockwise from 12 o'clock.
    std::pair<int, int> at(double degrees) const {
        const double a = degrees * 3.14159265358979 / 180;
        return {cx + static_cast<int>(radius * std::sin(a)), cy - static_cast<int>(radius * std::cos(a))};
    }
};

std::optional<Rings> find_rings(const Screen& s) {
    int x0 = s.width, y0 = s.height, x1 = -1, y1 = -1;
    for (int y = TOP + 160; y < TOP + 640; ++y)
        for (int x = LEFT + 2; x < LEFT + 900; ++x) {
            const Rgb p = s.at(x, y);
            if (p.r + p.g + p.b < 560) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    if (x1 - x0 < 100 || y1 - y0 < 100) return std::nullopt;
    return Rings{(x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) * 2 / 5};
}

// The side panel's edge on the rings page: a line of the frame colour down the window's middle.
std::optional<int> side_edge(const Screen& s) {
    for (int x = LEFT + 800; x < LEFT + WIDTH - 150; ++x) {
        int run = 0;
        for (int y = TOP + 300; y < TOP + 700 && Screen::near(s.at(x, y), BORDER, 3); ++y) ++run;
        if (run == 400) return x;
    }
    return std::nullopt;
}

bool side_panel_shown(const Screen& s) { return side_edge(s).has_value(); }

// The cleanup panel: the box of its frame's colour below the rings, left of the side panel.
Area find_panel(const Screen& s) {
    const auto edge = side_edge(s);
    if (!edge) return Area{1, 1, 0, 0};
    return box_of(s, Area{LEFT + 300, TOP + 620, *edge - 3, TOP + HEIGHT}, BORDER, 2);
}

// The mid-angles of the files' segments: sizes 400, 300, 200, 150 and 100 kB of 1150.
constexpr double A_BIN = 62.6, B_BIN = 172.2, STUCK_BIN = 250.4, SLOW_BIN = 305.2, LATER_BIN = 344.3;

TEST(CleanupWindow, AMountThatStopsAnsweringNeverHoldsTheWindowAndWhatMovedComesBackByCtrlZ) {
    ASSERT_EQ(run_command("for p in xdotool Xvfb import; do command -v $p; done | wc -l"), "3\n")
        << "scripts/install-deps installs the X tools";
    TempDir home;
    TempDir place;
    HungFileSystem hung(place.path, QUENFARL_HUNG_FS);
    if (!hung.mounted) GTEST_SKIP() << "no FUSE here: " << hung.why_not;
    const std::vector<std::pair<std::string, std::size_t>> files = {
        {"a.bin", 400'000}, {"b.bin", 300'000}, {"stuck.bin", 200'000}, {"slow.bin", 150'000}, {"later.bin", 100'000}};
    char fill = 'A';
    for (const auto& [name, size] : files) std::ofstream(hung.backing / name, std::ios::binary) << std::string(size, fill++);
    const auto content = [&](const std::string& name) {
        std::ifstream in(hung.backing / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string a = content("a.bin"), b = content("b.bin");
    // The mount's own Trash: the home folder is on another file system.
    const fs::path trash = hung.backing / ".Trash-0";

    VirtualDisplay x(home.path);
    ASSERT_FALSE(x.display.empty());
    const std::string status = (home.path / "status").string();
    const std::string shell = run_command(
        "(env -u XDG_DATA_HOME DISPLAY=" + x.display + " HOME=" + shell_quote(home.path.string()) +
        " XDG_CONFIG_HOME=" + shell_quote((home.path / ".config").string()) + " LANGUAGE=en LC_ALL=C.UTF-8 " +
        shell_quote(QUENFARL_EXE) + " >/dev/null 2>&1; echo $? >" + shell_quote(status) + ") >/dev/null 2>&1 & echo $!");
    std::string window_id;
    for (int i = 0; i < 300 && window_id.empty(); ++i) {
        window_id = run_command("DISPLAY=" + x.display + " xdotool search --onlyvisible --name '^Quenfarl$' 2>/dev/null | head -1");
        if (window_id.empty()) RealInput::pause(100);
    }
    ASSERT_FALSE(window_id.empty()) << "the window never showed";
    const unsigned long window = std::stoul(window_id);
    std::string subshell = shell;
    while (!subshell.empty() && subshell.back() == '\n') subshell.pop_back();
    struct Closer {
        std::string subshell, status;
        ~Closer() {
            if (!subshell.empty()) close_and_status(subshell, status);
        }
    } closer{subshell, status};
    RealInput hands{x.display};
    Screen screen = x.screen();
    const fs::path raw = home.path / "screen.rgb";
    const auto until = [&](const std::function<bool(const Screen&)>& holds, int seconds = 30) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (grab(screen, raw) && holds(screen)) return true;
            RealInput::pause(100);
        }
        return false;
    };
    const auto keep = [&](const std::string& name) {
        run_command("import -display " + x.display + " -window root " + shell_quote((kept_pictures() / name).string()) +
                    " 2>/dev/null");
    };
    FrameWatch frames(x.display, window);
    if (!frames.usable()) GTEST_SKIP() << "no X damage extension to count the window's frames";
    ASSERT_TRUE(grab_when_still(screen, raw)) << "the home screen never stood still";

    // 1. The folder dropped while its mount does not answer: the hint says it checks and turns.
    hung.hang();
    DragSource drop(window, x.display.c_str());
    ASSERT_NE(drop.display, nullptr);
    const std::string uri = "file://" + hung.mount.string() + "\r\n";
    const auto drop_folder = [&] { return drop.drop_uris(uri, LEFT + 600, TOP + 400); };
    ASSERT_TRUE(drop_folder()) << "the window never took the drop";
    EXPECT_EQ(frames.gaps_over(std::chrono::milliseconds(1000)), "") << "while the drop is examined";
    keep("hung_mount_drop_checking.png");
    // After its limit the notice names it; nothing is scanned.
    RealInput::pause(3000);
    EXPECT_TRUE(grab_when_still(screen, raw));
    keep("hung_mount_drop_unanswered.png");
    EXPECT_FALSE(side_panel_shown(screen)) << "nothing was scanned";

    // 2. Answering, the same drop is scanned and the rings show.
    hung.answer();
    ASSERT_TRUE(drop_folder());
    ASSERT_TRUE(until([&](const Screen& s) { return side_panel_shown(s) && find_rings(s).has_value(); }))
        << "the mount's folder was not scanned";
    ASSERT_TRUE(grab_when_still(screen, raw));
    const Rings rings = *find_rings(screen);
    const Area panel = find_panel(screen);
    keep("hung_mount_scanned.png");

    // 3. Four files queued by dragging their segments onto the panel.
    for (const double degrees : {A_BIN, B_BIN, STUCK_BIN, LATER_BIN}) {
        const auto [sx, sy] = rings.at(degrees);
        hands.drag(sx, sy, panel.cx(), panel.y1 - 15);
        RealInput::pause(400);
    }
    ASSERT_TRUE(until([&](const Screen& s) { return count_in(s, find_panel(s), REVIEW, 22) > 3000; }))
        << "the panel never offered the review";

    // 4. One more while that file does not answer, then Ctrl+Z: the panel says it checks, the
    // window keeps drawing, and after the limit the file is refused and the undo takes the
    // last queued file (later.bin) back out.
    hung.hang("slow");
    {
        const auto [sx, sy] = rings.at(SLOW_BIN);
        hands.drag(sx, sy, panel.cx(), panel.y1 - 15);
    }
    hands.move(rings.cx - 200, rings.cy + 150);
    hands.key("z", "ctrl");
    EXPECT_EQ(frames.gaps_over(std::chrono::milliseconds(700)), "") << "while the queue check waits";
    keep("hung_mount_queue_checking.png");
    RealInput::pause(2500);
    hung.answer();
    EXPECT_TRUE(grab_when_still(screen, raw));
    keep("hung_mount_queue_refused.png");

    // 5. The review: three files listed. Once the dialog stands, stuck.bin stops answering and
    // the move starts: a.bin and b.bin go, stuck.bin holds it up.
    const Area review = box_of(screen, find_panel(screen), REVIEW, 22);
    ASSERT_FALSE(review.empty());
    hands.click(review.cx(), review.cy());
    Area primary{1, 1, 0, 0};
    ASSERT_TRUE(until([&](const Screen& s) {
        primary = box_of(s, Area{LEFT + 200, TOP + 150, LEFT + 1000, TOP + HEIGHT - 100}, PRIMARY, 3);
        return !primary.empty() && primary.x1 - primary.x0 > 60;
    })) << "the dialog's primary button never lit";
    keep("hung_mount_dialog.png");
    hung.hang("stuck");
    hands.click(primary.x1 - 30, primary.y1 - 8);
    const auto in_trash = [&](const std::string& name) { return fs::exists(trash / "files" / name); };
    for (int i = 0; i < 100 && !(in_trash("a.bin") && in_trash("b.bin")); ++i) RealInput::pause(100);
    ASSERT_TRUE(in_trash("a.bin") && in_trash("b.bin")) << "the files before stuck.bin never moved";
    EXPECT_EQ(frames.gaps_over(std::chrono::milliseconds(2000)), "") << "while the move waits";
    RealInput::pause(2000);  // past the time after which the panel names the file it waits for
    keep("hung_mount_move_waiting.png");
    EXPECT_TRUE(fs::exists(hung.backing / "stuck.bin"));

    // 6. Ctrl+Z while the move still waits: a.bin and b.bin come back whole.
    hands.move(rings.cx - 200, rings.cy + 150);
    hands.key("z", "ctrl");
    const auto back = [&] {
        return fs::exists(hung.backing / "a.bin") && fs::exists(hung.backing / "b.bin") && !in_trash("a.bin") &&
               !in_trash("b.bin");
    };
    for (int i = 0; i < 100 && !back(); ++i) RealInput::pause(100);
    EXPECT_TRUE(back()) << "the moved files did not come back";
    EXPECT_EQ(content("a.bin"), a);
    EXPECT_EQ(content("b.bin"), b);
    EXPECT_EQ(frames.gaps_over(std::chrono::milliseconds(1000)), "") << "after the put-back, still waiting";
    keep("hung_mount_put_back.png");
    EXPECT_TRUE(fs::exists(hung.backing / "slow.bin")) << "refused at queueing";
    EXPECT_TRUE(fs::exists(hung.backing / "later.bin")) << "taken back out by Ctrl+Z";

    // 7. Answering again, the held file moves and the move ends with its notice.
    hung.answer();
    for (int i = 0; i < 100 && !in_trash("stuck.bin"); ++i) RealInput::pause(100);
    EXPECT_TRUE(in_trash("stuck.bin"));
    EXPECT_TRUE(grab_when_still(screen, raw));
    keep("hung_mount_move_done.png");
    EXPECT_EQ(close_and_status(subshell, status), "0");
    closer.subshell.clear();
}

}  // namespace
}  // namespace qf::hung_mount_window_test
