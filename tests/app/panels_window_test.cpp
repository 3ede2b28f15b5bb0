// The side panel, the search and the filter row in the real program under a virtual X
// server, driven by real key and pointer events (press, pause, release): Ctrl+F puts the
// keyboard in the search box, typed letters list matching files, a click on a result zooms the
// chart to its folder, Escape brings the details back, Ctrl+Z in the box edits only the box,
// and the category menu filters the chart. Quick chords as xdotool sends them (no pause inside
// a chord) act once each: Ctrl+A then typing, three times, leaves only the last text; three
// quick Ctrl+V paste three times; typed emoji find the names that hold them. Screenshots of the
// details, the search results, the filtered chart and the typed texts are kept beside the build.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/fixture_tree.h"
#include "support/temp_dir.h"
#include "virtual_screen.h"

// Its own namespace: test files are compiled in batches (tests/CMakeLists.txt), and its helpers'
// names are also used by other files' helpers.
namespace qf::panels_window_test {
namespace {

using test::Area;
using test::box_of;
using test::count_in;
using test::grab;
using test::Rgb;
using test::run_command;
using test::Screen;
using test::shell_quote;
using test::TempDir;
using test::VirtualDisplay;

constexpr Rgb ACCENT{255, 77, 90};
constexpr Rgb CARD_FILL{32, 33, 37};  // the dark panel colour moved 4.5 % towards white
constexpr Rgb FIELD_BG{252, 252, 254};
constexpr Rgb FIELD_TEXT{22, 24, 32};
constexpr Rgb HINT_TEXT{122, 126, 138};
constexpr Rgb WIDGET{44, 46, 54};  // buttons and fields at rest
constexpr Rgb RESULT_BAR{45, 59, 88};  // the selection blue at 40 % over the panel
// The 1360 x 860 window centred on the 1600 x 1000 screen.
constexpr int WIN_X = 120, WIN_Y = 70, WIN_W = 1360, WIN_H = 860;

// The side panel lies in the right part of the window (with a strip of the chart's area), and
// its right 300 pixels lie inside it, whatever its width.
constexpr Area PANEL{WIN_X + 1000, WIN_Y + 50, WIN_X + WIN_W, WIN_Y + WIN_H};
constexpr Area PANEL_RIGHT{WIN_X + WIN_W - 300, WIN_Y + 50, WIN_X + WIN_W, WIN_Y + WIN_H};

const std::filesystem::path& artifact_dir() {
    static const std::filesystem::path dir =
        std::filesystem::path(QUENFARL_EXE).parent_path().parent_path().parent_path();
    return dir;
}

struct Session {
    VirtualDisplay& x;
    std::filesystem::path work;
    Screen screen;

    void xdo(const std::string& args) const { run_command("DISPLAY=" + x.display + " xdotool " + args + " 2>/dev/null"); }
    static void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    // A key held for a moment, with modifiers held around it.
    void key(const std::string& name, const std::string& modifier = "") const {
        if (!modifier.empty()) xdo("keydown " + modifier), pause(40);
        xdo("keydown " + name);
        pause(60);
        xdo("keyup " + name);
        pause(40);
        if (!modifier.empty()) xdo("keyup " + modifier);
        pause(60);
    }
    void type(const std::string& letters) const {
        for (const char c : letters) key(std::string(1, c));
    }
    void click(int px, int py) const {
        xdo("mousemove " + std::to_string(px) + " " + std::to_string(py));
        pause(120);
        xdo("mousedown 1");
        pause(90);
        xdo("mouseup 1");
        pause(150);
    }
    const Screen& look() {
        pause(400);
        grab(screen, work / "screen.rgb");
        return screen;
    }
    // Looks again until `ready` holds of the screen (at most 15 s): under load a change that
    // waits on a worker and an animation can take longer than one look's pause.
    template <typename Ready>
    const Screen& look_until(Ready ready) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!ready(look()) && std::chrono::steady_clock::now() < give_up) {
        }
        return screen;
    }
    void keep(const std::string& name) const {
        run_command("import -display " + x.display + " -window root " + shell_quote((artifact_dir() / name).string()) +
                    " 2>/dev/null");
    }
};

// The program in English on a folder of the given files (name, size), with its home and
// settings in a private folder, on a virtual X server of its own.
struct OnScreen {
    TempDir work;
    TempDir fixture;
    VirtualDisplay x{work.path};
    std::string status = (work.path / "status").string();
    std::string pid;
    Session s{x, work.path, x.screen()};

    explicit OnScreen(std::initializer_list<std::pair<std::string, std::size_t>> files) {
        for (const auto& [name, size] : files) fixture.write_file(name, std::string(size, 'x'));
        if (x.display.empty()) return;
        pid = run_command("(DISPLAY=" + x.display + " HOME=" + shell_quote(work.path.string()) + " XDG_CONFIG_HOME=" +
                          shell_quote((work.path / "config").string()) + " LANGUAGE=en LC_ALL=C.UTF-8 " +
                          shell_quote(QUENFARL_EXE) + " " + shell_quote(fixture.path.string()) +
                          " >/dev/null 2>&1; echo $? >" + shell_quote(status) + ") >/dev/null 2>&1 & echo $!");
    }
};

bool x_tools() { return run_command("for p in xdotool Xvfb import; do command -v $p; done | wc -l") == "3\n"; }

TEST(PanelsWindow, SearchFilterAndDetailsByRealKeysAndClicks) {
    ASSERT_TRUE(x_tools()) << "scripts/install-deps installs the X tools";
    OnScreen program({{"photos/beach.jpg", 900'000}, {"photos/sunset.jpg", 700'000}, {"docs/report.pdf", 300'000},
                      {"docs/annual_report.docx", 200'000}, {"clip.mp4", 500'000}});
    ASSERT_FALSE(program.x.display.empty());
    Session& s = program.s;

    // The rings page with the details of the scanned folder: two cards, the root's red badge.
    bool details = false;
    for (int i = 0; i < 100 && !details; ++i) {
        details = count_in(s.look(), PANEL, CARD_FILL, 1) > 20'000 && count_in(s.screen, PANEL, ACCENT, 6) > 60;
    }
    ASSERT_TRUE(details) << "the details of the folder never showed";
    s.keep("panels_details.png");
    const Area box = box_of(s.screen, Area{WIN_X, WIN_Y + 40, PANEL.x0 + 200, WIN_Y + 140}, FIELD_BG, 0);
    ASSERT_LT(box.x0, box.x1) << "the search box";
    const Area box_area{box.x0 - 4, box.y0 - 4, box.x1 + 60, box.y1 + 4};
    const int accent_at_rest = count_in(s.screen, box_area, ACCENT, 6);

    // Ctrl+F: the box takes the keyboard and shows its accent border.
    s.xdo("mousemove " + std::to_string(WIN_X + 300) + " " + std::to_string(WIN_Y + 500));
    s.key("f", "ctrl");
    EXPECT_GT(count_in(s.look(), box_area, ACCENT, 6), accent_at_rest + 150) << "the box has the keyboard";

    // Ctrl+Z typed in the box undoes typing in the box, and nothing else.
    s.type("abc");
    // Dark pixels inside the white box are its text and caret: where they end moves left.
    // With text in it the box moves left to make room for its clear button at the right.
    const Area moved = box_of(s.look(), Area{box.x0 - 80, box.y0, box.x1 - 45, box.y1}, FIELD_BG, 0);
    const Area inside{moved.x0 + 4, moved.y0 + 4, moved.x1 - 4, moved.y1 - 4};  // clear of the corners
    const int typed_end = box_of(s.screen, inside, FIELD_TEXT, 100).x1;
    s.key("z", "ctrl");
    EXPECT_LT(box_of(s.look(), inside, FIELD_TEXT, 100).x1, typed_end);
    EXPECT_GT(count_in(s.screen, box_area, ACCENT, 6), accent_at_rest + 150) << "and keeps the keyboard";

    // Typing a name lists the matching files in place of the details.
    for (int i = 0; i < 3; ++i) s.key("BackSpace");
    EXPECT_GT(count_in(s.look(), box_area, HINT_TEXT, 10), 20) << "the empty box shows its hint";
    s.type("report");
    const Screen& found = s.look();
    s.keep("panels_search.png");
    EXPECT_LT(count_in(found, PANEL, CARD_FILL, 0), 2'000) << "the cards gave way to the results";
    // The first result's share bar spans its row: the selection blue at 40 % over the panel.
    const Area bar = box_of(found, PANEL_RIGHT, Rgb{45, 59, 88}, 10);
    ASSERT_LT(bar.x0, bar.x1) << "a result row";
    s.click((bar.x0 + bar.x1) / 2, bar.y0 + 8);
    // The chart zoomed to the result's folder: Escape empties the query and the details of
    // that folder come back, with its palette badge instead of the root's red one.
    s.key("Escape");
    const Screen& back = s.look_until([](const Screen& sc) { return count_in(sc, PANEL, CARD_FILL, 1) > 10'000; });
    EXPECT_GT(count_in(back, PANEL, CARD_FILL, 1), 10'000) << "the details are back";
    EXPECT_LT(count_in(back, Area{PANEL.x0, PANEL.y0, PANEL.x1, PANEL.y0 + 80}, ACCENT, 6), 30)
        << "the focus is the result's folder, not the root";
    s.keep("panels_result_folder.png");

    // The category menu set to Video: the first box of the menu that opens at the pointer.
    s.key("BackSpace");  // up to the root again
    const Screen& row = s.look();
    const int row_y = (box.y0 + box.y1) / 2;
    int button_x = -1;
    for (int px = WIN_X + 60; px < box.x0 && button_x < 0; ++px)
        if (Screen::near(row.at(px, row_y), WIDGET, 3)) button_x = px;
    ASSERT_GT(button_x, 0) << "the category button";
    const int widgets_before = count_in(row, Area{WIN_X, box.y0, box.x0 - 10, box.y1}, WIDGET, 3);
    s.click(button_x + 12, row_y);
    s.click(button_x + 12 + 8 + 10, row_y + 8 + 10);
    s.click(WIN_X + 40, WIN_Y + WIN_H - 40);  // closes the menu
    const Screen& filtered = s.look();
    s.keep("panels_filtered.png");
    EXPECT_GT(count_in(filtered, Area{WIN_X, box.y0, box.x0 - 10, box.y1}, WIDGET, 3), widgets_before + 200)
        << "the Clear button of an active filter";

    const std::string code = test::close_and_status(program.pid, program.status);
    EXPECT_EQ(code, "0");
}

// The search results listed in the side panel: one share bar a row, each starting at the
// row's left edge.
int result_rows(const Screen& s) {
    const Area bar = box_of(s, Area{WIN_X + 800, PANEL.y0, PANEL.x1, PANEL.y1}, RESULT_BAR, 10);
    if (bar.empty() || bar.x0 >= bar.x1) return 0;
    Area column{bar.x0, PANEL.y0, bar.x0 + 1, PANEL.y1};
    int rows = 0;
    bool in_bar = false;
    for (int y = column.y0; y < column.y1; ++y) {
        const bool on = Screen::near(s.at(column.x0 + 2, y), RESULT_BAR, 10);
        rows += on && !in_bar;
        in_bar = on;
    }
    return rows;
}

TEST(PanelsWindow, QuickChordsActOnceEachAndEmojiFindTheirNames) {
    ASSERT_TRUE(x_tools()) << "scripts/install-deps installs the X tools";
    OnScreen program({{"song.ogg", 600'000},
                      {"xq3.dat", 100'000},
                      {"rerere.txt", 300'000},
                      {"rere_small.txt", 200'000},
                      {"party\xF0\x9F\x98\x80\xF0\x9F\x98\x80.png", 400'000},
                      {"smile\xF0\x9F\x98\x80.png", 350'000},
                      {"bad\xFF\xFE.bin", 500'000}});  // not UTF-8
    ASSERT_FALSE(program.x.display.empty());
    Session& s = program.s;
    bool details = false;
    for (int i = 0; i < 100 && !details; ++i) details = count_in(s.look(), PANEL, CARD_FILL, 1) > 20'000;
    ASSERT_TRUE(details) << "the details of the folder never showed";
    s.xdo("mousemove " + std::to_string(WIN_X + 300) + " " + std::to_string(WIN_Y + 500));
    s.key("f", "ctrl");
    s.type("song");
    const int song_rows = result_rows(s.look_until([](const Screen& sc) { return result_rows(sc) == 1; }));
    s.keep("typed_text_song.png");
    ASSERT_EQ(song_rows, 1) << "song.ogg";

    // Ctrl+A then two characters, three times, as fast as xdotool sends them: the box holds
    // "Q3" alone, which finds xq3.dat ("songQ1Q2Q3" would find nothing).
    run_command("export DISPLAY=" + program.x.display +
                "; for n in 1 2 3; do xdotool key ctrl+a; xdotool type Q$n; done 2>/dev/null");
    const Screen& replaced = s.look_until([](const Screen& sc) { return result_rows(sc) == 1; });
    s.keep("typed_text_ctrl_a.png");
    EXPECT_EQ(result_rows(replaced), 1) << "only the last text stayed";

    // "re" on the clipboard, selected; three quick pastes give "rerere": one match.
    s.key("a", "ctrl");
    s.type("re");
    s.key("a", "ctrl");
    s.key("c", "ctrl");
    EXPECT_EQ(result_rows(s.look_until([](const Screen& sc) { return result_rows(sc) == 2; })), 2) << "re";
    s.xdo("key ctrl+v ctrl+v ctrl+v");
    const Screen& pasted = s.look_until([](const Screen& sc) { return result_rows(sc) == 1; });
    s.keep("typed_text_pasted.png");
    EXPECT_EQ(result_rows(pasted), 1) << "three pastes";

    // Two emoji typed: the name with them, never the one whose bytes are not text.
    s.key("a", "ctrl");
    s.key("BackSpace");
    s.xdo("type \xF0\x9F\x98\x80");
    s.pause(300);
    s.xdo("type \xF0\x9F\x98\x80");
    const Screen& emoji = s.look_until([](const Screen& sc) { return result_rows(sc) == 1; });
    s.keep("typed_text_emoji.png");
    EXPECT_EQ(result_rows(emoji), 1) << "party + two emoji";
    const Area box = box_of(emoji, Area{WIN_X, WIN_Y + 40, PANEL.x0 + 200, WIN_Y + 140}, FIELD_BG, 0);
    EXPECT_LT(box.x0, box.x1) << "the search box";

    EXPECT_EQ(test::close_and_status(program.pid, program.status), "0");
}

}  // namespace
}  // namespace qf::panels_window_test
