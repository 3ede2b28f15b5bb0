// Queueing from keys, drops and the chart's menu never waits on the disk: the protection check
// runs off the UI thread (here a stand-in that answers only when the test says so), the window
// keeps drawing and the cleanup panel says it is checking; the edits made meanwhile wait behind
// the check in order, and an answer for a tree that was replaced meanwhile is dropped.
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/app_frame.h"
#include "app/queue_at_once.h"
#include "app/cleanup_actions.h"
#include "cleanup/cleanup_panel.h"
#include "cleanup/queue_requests.h"
#include "rings/chart_fixture.h"
#include "settings/current_language_guard.h"
#include "ui/mark_box.h"
#include "support/temp_dir.h"
#include "ui/widget_info.h"

// Its own namespace: test files are compiled in batches (tests/CMakeLists.txt), and its helpers'
// names are also used by other files' helpers.
namespace qf::queue_check_frames_test {
namespace {

using test::file;
using test::HeadlessFrame;

constexpr KeyMods CTRL{true, false, false, false};

// Checks asked for and not answered yet: the test answers them one by one.
struct HeldChecks {
    std::vector<std::vector<std::filesystem::path>> asked;
    std::vector<Sender<QueueVerdicts>> senders;
    void answer(std::size_t i, std::vector<std::optional<std::string>> verdicts) {
        senders.at(i).send(QueueVerdicts{std::move(verdicts)});
    }
};

bool shows(const std::string& label) {
    return std::ranges::any_of(frame_widget_info(), [&](const WidgetInfo& w) { return w.label == label; });
}

// How much of the queued rows' red mark the side panel drew in the last frame (vertices).
int queued_rows_drawn(const ThemeColors& theme) {
    MarkBoxItem queued;
    queued.queued = true;
    const ImU32 mark = to_imgui(mark_box_colors(queued, false, theme).mark);
    int marks = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; data && i < data->CmdListsCount; ++i) {
        const ImDrawList* list = data->CmdLists[i];
        if (std::string_view(list->_OwnerName).find("Side panel") == std::string_view::npos) continue;
        for (const ImDrawVert& v : list->VtxBuffer) marks += v.col == mark;
    }
    return marks;
}
bool queued_row_drawn(const ThemeColors& theme) { return queued_rows_drawn(theme) > 0; }

struct QueueCheckFrames : ::testing::Test {
    HeadlessFrame frame;
    std::unique_ptr<App> app = test::headless_app();
    std::shared_ptr<HeldChecks> held = std::make_shared<HeldChecks>();
    double now = 1.0;
    QueueCheckFrames() {
        app->home.scans.push_back(test::record_of(make_folder_entry(
            "/data", {make_folder_entry("a", {file("x.bin", 400)}), make_folder_entry("b", {file("w.bin", 300)}),
                      make_folder_entry("c", {file("c1.txt", 100)})})));
        select_scan(app->view, app->home.scans, app->settings, Filter{}, 0, 0, now);
        app->cleanup.protection_starter = [held = held](std::vector<std::filesystem::path> paths) {
            auto [sender, receiver] = make_channel<QueueVerdicts>();
            held->asked.push_back(std::move(paths));
            held->senders.push_back(std::move(sender));
            return std::move(receiver);
        };
        step();
    }
    std::uint32_t node(std::string_view name) const { return test::node_named(*app->home.scans[0].tree, {name}); }
    const std::vector<std::uint32_t>& queue() const { return app->home.scans[0].cleanup_queue; }
    void step() { test::app_frame(*app, now += 0.1); }
    void press(int key) {
        feed_key(app->ui.keys, ImGui::GetIO(), key, true, CTRL);
        step();
        feed_key(app->ui.keys, ImGui::GetIO(), key, false, CTRL);
        step();
    }
    std::string toast() const { return app->toast ? app->toast->message : std::string(); }
};

TEST_F(QueueCheckFrames, AKeyWaitsForItsCheckWhileTheWindowDrawsAndEditsMeanwhileFollowInOrder) {
    app->view.chart_selection = node("b");
    press(SDL_SCANCODE_DELETE);
    ASSERT_EQ(held->asked.size(), 1u);
    EXPECT_EQ(held->asked[0], (std::vector<std::filesystem::path>{"/data/b"}));
    // The check hangs: frames go on, nothing is queued yet, and the panel says why.
    for (int i = 0; i < 5; ++i) step();
    EXPECT_TRUE(queue().empty());
    EXPECT_TRUE(shows("Checking before queueing\u2026"));
    EXPECT_TRUE(queue_check_waiting(app->cleanup, app->home.scans[0].scan_id));

    // Another item and an undo while the first still waits: both wait behind it.
    app->view.chart_selection = node("c");
    press(SDL_SCANCODE_DELETE);
    press(SDL_SCANCODE_Z);
    EXPECT_EQ(held->asked.size(), 1u) << "one check at a time";
    EXPECT_TRUE(queue().empty());
    EXPECT_TRUE(app->cleanup.undo_stack.empty()) << "the undo did not take an older step";

    // The first answer queues b and hands c to a second check; the undo still waits.
    held->answer(0, {std::nullopt});
    step();
    EXPECT_EQ(queue(), (std::vector<std::uint32_t>{node("b")}));
    ASSERT_EQ(held->asked.size(), 2u);
    EXPECT_EQ(held->asked[1], (std::vector<std::filesystem::path>{"/data/c"}));
    EXPECT_TRUE(shows("Checking before queueing\u2026"));

    // The second answer queues c, and the undo then takes c back out.
    held->answer(1, {std::nullopt});
    step();
    EXPECT_EQ(queue(), (std::vector<std::uint32_t>{node("b")}));
    EXPECT_TRUE(app->cleanup.queue_edits.empty());
    step();
    EXPECT_FALSE(shows("Checking before queueing\u2026"));
}

TEST_F(QueueCheckFrames, AnAnswerForAReplacedTreeOrAnotherScanIsDroppedAndAProtectedOneSaysWhy) {
    struct Case {
        const char* what;
        void (*meanwhile)(App&);
        std::optional<std::string> verdict;
        bool queued;
        const char* notice;
    };
    const Case cases[] = {
        {"a free item", [](App&) {}, std::nullopt, true, ""},
        {"a protected item", [](App&) {}, "one of your main user folders", false,
         "b is one of your main user folders and cannot be moved to the Trash."},
        {"the tree was rebuilt", [](App& a) { ++a.home.scans[0].generation; }, std::nullopt, false, ""},
        {"another scan took its place", [](App& a) { a.home.scans[0].scan_id += 100; }, std::nullopt, false, ""},
    };
    for (const Case& c : cases) {
        app->home.scans[0].cleanup_queue.clear();
        app->toast.reset();
        queue_node_for_cleanup(*app, node("b"));
        c.meanwhile(*app);
        held->answer(held->senders.size() - 1, {c.verdict});
        step();
        EXPECT_EQ(queue().size(), c.queued ? 1u : 0u) << c.what;
        EXPECT_EQ(toast(), c.notice) << c.what;
        EXPECT_TRUE(app->cleanup.queue_edits.empty()) << c.what;
    }
}

TEST_F(QueueCheckFrames, TheMenusOwnAnswerQueuesAtOnceAndACheckThatDiesDropsItsItems) {
    queue_node_for_cleanup(*app, node("a"), std::optional<std::string>{});
    EXPECT_EQ(queue(), (std::vector<std::uint32_t>{node("a")}));
    EXPECT_TRUE(held->asked.empty()) << "the menu had the answer already";

    // Refusals that need no disk come at once, without a check.
    queue_node_for_cleanup(*app, 0);
    EXPECT_NE(toast().find("can't be queued"), std::string::npos) << toast();
    EXPECT_TRUE(held->asked.empty());

    // A check whose worker goes away without an answer: the item is not queued and the edits
    // behind it still happen.
    queue_node_for_cleanup(*app, node("b"));
    press(SDL_SCANCODE_Z);
    ASSERT_EQ(held->senders.size(), 1u);
    held->senders.clear();
    step();
    EXPECT_TRUE(queue().empty()) << "b was dropped, and the undo took a back out";
    EXPECT_TRUE(app->cleanup.queue_edits.empty());
}

// A row dropped on the cleanup panel is queued late in the frame, after the side panel drew
// its rows; the frame asked for next tints the row in the side panel as well as in the chart,
// and so does the frame that takes a check's answer. Nothing waits for the pointer to move.
TEST_F(QueueCheckFrames, AnItemQueuedAfterThePanelsIsTintedInTheNextFrame) {
    now += 5;  // the chart's grow-in is over
    step();
    EXPECT_FALSE(queued_row_drawn(app->ui.theme));
    held->asked.clear();
    queue_node_for_cleanup(*app, node("b"));  // what the drop asks for
    ASSERT_EQ(held->asked.size(), 1u);
    for (int i = 0; i < 3; ++i) step();
    EXPECT_FALSE(queued_row_drawn(app->ui.theme)) << "nothing queued while the check waits";
    held->answer(0, {std::nullopt});
    step();
    EXPECT_EQ(queue(), (std::vector<std::uint32_t>{node("b")}));
    EXPECT_TRUE(queued_row_drawn(app->ui.theme)) << "the frame that takes the answer";
    const int one_row = queued_rows_drawn(app->ui.theme);

    // A check that answers at once: the drop's own frame has drawn its panels already.
    test::check_protection_at_once(*app);
    queue_node_for_cleanup(*app, node("c"));
    ASSERT_EQ(queue(), (std::vector<std::uint32_t>{node("b"), node("c")}));
    EXPECT_EQ(app->ui.repaint_in, std::optional<double>(0.0)) << "the drop asks for a frame";
    step();
    EXPECT_GT(queued_rows_drawn(app->ui.theme), one_row) << "c's row is tinted too";
}

// The real check on a worker, with the home folder reached through a link (/home -> var/home)
// and its documents folder named in another language by user-dirs.dirs: the folder cannot be
// queued and the notice says why; an ordinary folder beside it is queued.
TEST(QueueCheckOnDisk, AHomeReachedThroughALinkAndItsLocalisedDocumentsCannotBeQueued) {
    HeadlessFrame frame;
    test::CurrentLanguageGuard language{Language::En};
    test::TempDir dir;
    dir.make_dir("var/home/ann");
    std::filesystem::create_directory_symlink("var/home", dir.path / "home");
    dir.write_file("var/home/ann/Dokumente/brief.txt", "Brief");
    dir.write_file("var/home/ann/projects/plan.txt", "Plan");
    dir.write_file("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    const std::filesystem::path home = dir.path / "home/ann";
    test::EnvGuard home_guard("HOME", home.c_str());
    test::EnvGuard config_guard("XDG_CONFIG_HOME", (dir.path / "config").c_str());

    std::unique_ptr<App> app = test::headless_app();
    // The scan was made through the link, as the user's home folder is spelt.
    app->home.scans.push_back(test::record_of(make_folder_entry(
        home.string(), {make_folder_entry("Dokumente", {file("brief.txt", 5)}),
                        make_folder_entry("projects", {file("plan.txt", 4)})})));
    select_scan(app->view, app->home.scans, app->settings, Filter{}, 0, 0, 1.0);
    const ScanTree& tree = *app->home.scans[0].tree;
    const std::uint32_t documents = test::node_named(tree, {"Dokumente"});
    const std::uint32_t projects = test::node_named(tree, {"projects"});

    queue_node_for_cleanup(*app, documents);
    ASSERT_TRUE(test::frames_until(*app, [&] { return app->cleanup.queue_edits.empty(); }));
    EXPECT_TRUE(app->home.scans[0].cleanup_queue.empty());
    ASSERT_TRUE(app->toast);
    EXPECT_EQ(app->toast->message,
              "Dokumente is one of your main user folders (you can still clean up what's inside it) and cannot be "
              "moved to the Trash.");

    queue_node_for_cleanup(*app, projects);
    ASSERT_TRUE(test::frames_until(*app, [&] { return app->cleanup.queue_edits.empty(); }));
    EXPECT_EQ(app->home.scans[0].cleanup_queue, (std::vector<std::uint32_t>{projects}));
}

}  // namespace
}  // namespace qf::queue_check_frames_test
