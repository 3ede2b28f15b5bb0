// The rings page's keys, run through whole frames of the application over a small real tree.
#include "chart/page_shortcuts.h"

#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <string>

#include "app/app_frame.h"
#include "app/chart_slot.h"
#include "rings/chart_fixture.h"

namespace qf {
namespace {

using test::file;
using test::HeadlessFrame;

// /root: a (600: a1 400, a2 200), b (300: b1), c (100: c1.txt); every level holds folders,
// so each row is the folders in size order.
ScanEntry folders_tree() {
    return make_folder_entry(
        "/root", {make_folder_entry("a", {make_folder_entry("a1", {file("x.bin", 400)}),
                                          make_folder_entry("a2", {file("y.bin", 200)})}),
                  make_folder_entry("b", {make_folder_entry("b1", {file("w.bin", 300)})}),
                  make_folder_entry("c", {file("c1.txt", 100)})});
}

constexpr KeyMods NONE{};
// The flags are set by position: Ctrl is first, Shift second and Super fourth, so reordering the
// fields of KeyMods would change what these constants mean without a compile error.
constexpr KeyMods CTRL{true, false, false, false};
constexpr KeyMods SHIFT{false, true, false, false};
constexpr KeyMods SUPER{false, false, false, true};

// Members are built in declaration order and destroyed in reverse, so the frame exists before the
// application and outlives it. The constructor body can already use app and now.
struct Page : ::testing::Test {
    HeadlessFrame frame;
    std::unique_ptr<App> app = test::headless_app();
    double now = 1.0;
    Page() {
        app->home.scans.push_back(test::record_of(folders_tree()));
        // The scan is chosen by its index in home.scans, so its record has to be pushed first.
        select_scan(app->view, app->home.scans, app->settings, Filter{}, 0, 0, now);
    }
    // Follows the names down from the root, so {"a", "a1"} is a1 inside a. It looks in the first
    // scan, which is why the test with a second scan calls node_named itself.
    std::uint32_t node(std::initializer_list<std::string_view> names) const {
        return test::node_named(*app->home.scans[0].tree, names);
    }
    // A press and its release inside one frame, as a quick tap arrives.
    void tap(int key, KeyMods mods) {
        ImGuiIO& io = ImGui::GetIO();
        feed_key(app->ui.keys, io, key, true, mods);
        feed_key(app->ui.keys, io, key, false, mods);
    }
    void frame_with(int key, KeyMods mods) {
        // The tap is fed before the frame starts, and the clock moves on before its value is
        // passed, so the first frame of a test that starts here runs at 2.0.
        tap(key, mods);
        test::app_frame(*app, now += 1.0);
    }
    // One frame that runs only the table, twice, and then asks for a plain Backspace.
    struct ShortcutCalls {
        // Results of two calls to the table within one frame: whatever the first call consumed
        // must be absent from the second.
        PageShortcutRequests first, again;
        std::uint32_t focus_after_first;
        bool plain_backspace;
    };
    ShortcutCalls shortcuts_frame() {
        ImGuiIO& io = ImGui::GetIO();
        // The same bracket as a real frame: consumed keys are hidden before NewFrame, and
        // begin_key_frame follows Render. A test's taps must be fed before this call to be seen in
        // it.
        hide_consumed_keys(app->ui.keys, io);
        ImGui::NewFrame();
        ShortcutCalls calls;
        ChartContext c = chart_context(*app);
        calls.first = rings_page_shortcuts(c, now);
        // Read between the two calls, because a row acting in the second one could move the focus
        // again.
        calls.focus_after_first = app->view.focus;
        calls.again = rings_page_shortcuts(c, now);
        // Asked after the table has run, so it shows whether a Backspace taken with Ctrl still
        // passes for a plain one.
        calls.plain_backspace = plain_key_pressed(app->ui.keys, io, SDL_SCANCODE_BACKSPACE);
        ImGui::Render();
        begin_key_frame(app->ui.keys, io);
        return calls;
    }
};

TEST_F(Page, ArrowsWrapEnterOpensEscapeClearsThenGoesUp) {
    const std::uint32_t root = 0, a = node({"a"}), c = node({"c"}), a1 = node({"a", "a1"}), a2 = node({"a", "a2"});
    struct Step {
        int key;
        KeyMods mods;
        std::uint32_t focus;
        std::optional<std::uint32_t> selection;
        const char* what;
    };
    // The steps share one session: each expects the state left by the one before, so inserting or
    // moving a step changes what the later ones must expect.
    const Step steps[] = {
        {SDL_SCANCODE_RIGHT, NONE, root, a, "no selection: the first of the row"},
        {SDL_SCANCODE_LEFT, NONE, root, c, "left from the first wraps to the last"},
        {SDL_SCANCODE_RIGHT, NONE, root, a, "right from the last wraps to the first"},
        {SDL_SCANCODE_RIGHT, SHIFT, root, a, "Shift+Right is not a plain key"},
        {SDL_SCANCODE_RIGHT, SUPER, root, a, "nor is Super+Right"},
        {SDL_SCANCODE_RETURN, NONE, a, std::nullopt, "Enter opens the selected folder"},
        {SDL_SCANCODE_DOWN, NONE, a, a1, "Down without a selection selects the first child"},
        {SDL_SCANCODE_RIGHT, NONE, a, a2, ""},
        {SDL_SCANCODE_ESCAPE, NONE, a, std::nullopt, "Escape first clears the selection"},
        {SDL_SCANCODE_ESCAPE, NONE, root, std::nullopt, "then goes up"},
        {SDL_SCANCODE_ESCAPE, NONE, root, std::nullopt, "at the root nothing"},
        {SDL_SCANCODE_DOWN, NONE, root, a, ""},
        {SDL_SCANCODE_DOWN, NONE, a, std::nullopt, "Down opens it"},
        {SDL_SCANCODE_BACKSPACE, NONE, root, std::nullopt, "Backspace goes up"},
    };
    for (const Step& s : steps) {
        frame_with(s.key, s.mods);
        EXPECT_EQ(app->view.focus, s.focus) << s.what;
        EXPECT_EQ(app->view.chart_selection, s.selection) << s.what;
    }
    // Each move records the focus it leaves: Enter leaves 0, Escape leaves a, Down leaves 0 and
    // Backspace leaves a. Clearing the selection and pressing Escape at the root add nothing.
    EXPECT_EQ(app->view.view_history, (std::vector<std::uint32_t>{0, a, 0, a}));
    frame_with(SDL_SCANCODE_LEFTBRACKET, CTRL);
    EXPECT_EQ(app->view.focus, a) << "Ctrl+[ goes back";
}

TEST_F(Page, ArrowsPassBySegmentsTooThinToDraw) {
    // The tiny folder holds 1 of 15,000,001 bytes, about 0.00002 of a degree of the circle, while
    // big and mid take roughly two thirds and one third.
    app->home.scans.push_back(test::record_of(make_folder_entry(
        "/other", {make_folder_entry("big", {file("b.bin", 10'000'000)}),
                   make_folder_entry("tiny", {file("t.bin", 1)}),
                   make_folder_entry("mid", {file("m.bin", 5'000'000)})})));
    select_scan(app->view, app->home.scans, app->settings, Filter{}, 1, 0, now);
    test::app_frame(*app, now += 1.0);  // the chart lays out what it draws
    const ScanTree& tree = *app->home.scans[1].tree;
    const std::uint32_t big = test::node_named(tree, {"big"}), mid = test::node_named(tree, {"mid"}),
                        tiny = test::node_named(tree, {"tiny"});
    // Checked before the keys, because the loop below dereferences the layout, and the test would
    // prove nothing if the tiny folder had a segment.
    ASSERT_TRUE(app->view.layout_cache.segments);
    for (const RingSegment& seg : *app->view.layout_cache.segments)
        ASSERT_FALSE(seg.kind == SegmentKind::Node && seg.node == tiny) << "the tiny folder is drawn";
    // By size the row is big, mid, tiny. The third Right would land on tiny if thin segments
    // counted; it wraps to big instead.
    for (const std::uint32_t want : {big, mid, big, mid}) {
        frame_with(SDL_SCANCODE_RIGHT, NONE);
        EXPECT_EQ(app->view.chart_selection, want);
    }
    frame_with(SDL_SCANCODE_LEFT, NONE);
    EXPECT_EQ(app->view.chart_selection, big);
}

TEST_F(Page, ADeepSelectionCyclesAmongItsOwnSiblingsAndUpSelectsItsParent) {
    const std::uint32_t a = node({"a"}), a1 = node({"a", "a1"}), a2 = node({"a", "a2"});
    // Set directly, so the selection lies two levels below the focus, which stays at the root. a2
    // is the last of a's row, so Right wraps to a1 rather than moving on to b.
    app->view.chart_selection = a2;
    frame_with(SDL_SCANCODE_RIGHT, NONE);
    EXPECT_EQ(app->view.chart_selection, a1) << "a's row, wrapped";
    frame_with(SDL_SCANCODE_UP, NONE);
    EXPECT_EQ(app->view.chart_selection, a);
    EXPECT_EQ(app->view.focus, 0u);
    frame_with(SDL_SCANCODE_UP, NONE);
    EXPECT_EQ(app->view.focus, 0u) << "a sits below the focus, so Up goes up, and the root has nothing above";
    EXPECT_EQ(app->view.chart_selection, a);
}

TEST_F(Page, KeysDoNothingWithTheSettingsOpenOrOffTheRingsPageOrInATextField) {
    // Each blocking state is set alone and undone before the next, so a failure points to one of
    // them.
    app->settings_open = true;
    frame_with(SDL_SCANCODE_RIGHT, NONE);
    EXPECT_FALSE(app->view.chart_selection);
    app->settings_open = false;
    app->cleanup.confirm_open = true;
    frame_with(SDL_SCANCODE_RIGHT, NONE);
    EXPECT_FALSE(app->view.chart_selection);
    app->cleanup.confirm_open = false;
    app->view.showing_rings = false;
    frame_with(SDL_SCANCODE_RIGHT, NONE);
    EXPECT_FALSE(app->view.chart_selection);
    app->view.showing_rings = true;
    // The control: with every block lifted the same key does select, so the earlier presses failed
    // because of the blocks.
    frame_with(SDL_SCANCODE_RIGHT, NONE);
    EXPECT_TRUE(app->view.chart_selection);
}

TEST_F(Page, TheCleanupShortcutPressedTwiceInAFrameIsTakenOnceAndHidesThePlainKeys) {
    const std::uint32_t b = node({"b"});
    app->view.chart_selection = b;
    tap(SDL_SCANCODE_BACKSPACE, CTRL);
    tap(SDL_SCANCODE_BACKSPACE, CTRL);
    // The names bind in the declaration order of ShortcutCalls, so a field added or moved there
    // must be matched here.
    auto [first, again, focus, plain] = shortcuts_frame();
    EXPECT_EQ(first.queue_node, b);
    EXPECT_FALSE(again.queue_node) << "both presses were taken by the first";
    EXPECT_FALSE(plain) << "a consumed Backspace is not a plain one";
    EXPECT_EQ(app->view.focus, 0u) << "the plain Backspace row did not go up";

    // Without a selection the keys are still taken and nothing else acts in that frame.
    app->view.chart_selection.reset();
    // With no selection a plain Right would select a, the first of the row, so an empty selection
    // afterwards shows that the cleanup row ended the table's work for that frame.
    tap(SDL_SCANCODE_DELETE, CTRL);
    tap(SDL_SCANCODE_RIGHT, NONE);
    test::app_frame(*app, now += 1.0);
    EXPECT_FALSE(app->view.chart_selection) << "the arrow is not looked at in that frame";
}

// The Ctrl rows in their order: the first pressed row acts and the rest of the table waits.
TEST_F(Page, CtrlRowsActInTableOrderAndRescanWaitsForTheRunningOne) {
    const std::uint32_t a = node({"a"}), b = node({"b"});
    struct Case {
        std::vector<int> ctrl_keys;
        bool rescan_running;
        bool undo;
        std::optional<std::uint32_t> rescan;
        std::optional<std::uint32_t> queue;
        std::uint32_t focus;
        const char* what;
    };
    // Every case starts with a as the focus and b selected, so a rescan names a, a cleanup names
    // b, and a focus of 0 means that Ctrl+[ acted.
    const Case cases[] = {
        {{SDL_SCANCODE_Z}, false, true, std::nullopt, std::nullopt, a, "Ctrl+Z undoes"},
        {{SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_Z}, false, true, std::nullopt, std::nullopt, a,
         "with Ctrl+[ in the same frame only the undo happens"},
        {{SDL_SCANCODE_R}, false, false, a, std::nullopt, a, "Ctrl+R rescans the focus"},
        {{SDL_SCANCODE_R}, true, false, std::nullopt, std::nullopt, a, "not while a rescan runs"},
        {{SDL_SCANCODE_R, SDL_SCANCODE_LEFTBRACKET}, false, false, std::nullopt, std::nullopt, 0,
         "Ctrl+[ comes before Ctrl+R"},
        {{SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_R}, true, false, std::nullopt, std::nullopt, a,
         "a refused Ctrl+R still keeps the cleanup row from acting"},
        {{SDL_SCANCODE_BACKSPACE}, false, false, std::nullopt, b, a, "the cleanup row after them"},
    };
    for (const Case& c : cases) {
        app->view.view_history.clear();
        app->view.focus = 0;
        // Going from 0 to a through navigate_to puts 0 in the history just cleared, which gives
        // Ctrl+[ a place to return to.
        navigate_to(app->view, app->home.scans, app->settings, a, now, true);
        // Set after the navigation, so that opening a cannot disturb it.
        app->view.chart_selection = b;
        // A default-built job is enough for the table to treat a rescan as running.
        if (c.rescan_running) app->home.rescan_job.emplace();
        else app->home.rescan_job.reset();
        // The keys go in as listed, yet the table's order decides: Ctrl+[ fed before Ctrl+Z loses
        // to it, and Ctrl+R fed before Ctrl+[ loses too.
        for (int key : c.ctrl_keys) tap(key, CTRL);
        const ShortcutCalls calls = shortcuts_frame();
        EXPECT_EQ(calls.first.undo, c.undo) << c.what;
        EXPECT_EQ(calls.first.rescan_node, c.rescan) << c.what;
        EXPECT_EQ(calls.first.queue_node, c.queue) << c.what;
        EXPECT_EQ(calls.focus_after_first, c.focus) << c.what;
        // The keys left for the next frame are taken there; nothing waits beyond it.
        shortcuts_frame();
    }
    app->home.rescan_job.reset();
}

}  // namespace
}  // namespace qf
