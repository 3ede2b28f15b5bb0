// Folder rescans, moves to the Trash and put-backs reaching the application through its
// frames: each channel is read at its place in the frame and its outcome applied.
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/queue_at_once.h"
#include "app/app_frame.h"
#include "app/cleanup_actions.h"
#include "cleanup/cleanup_job.h"
#include "cleanup/trash_worker.h"
#include "core/tree_query.h"
#include "app/scan_requests.h"
#include "app/rescan_fixture.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

// A scan of a/x.txt and b.txt in a private home with its own Trash, shown in the application.
struct ShownRescan {
    // Declared first so that it is destroyed last, after the application and the frame. It also
    // carries an App of its own, which these tests leave alone; they work on `app` below.
    test::RescanFixture f;
    test::HeadlessFrame frame;
    std::unique_ptr<App> owned = test::headless_app();
    // Binds to what `owned` points at, so it has to be declared after it.
    App& app = *owned;
    ShownRescan() {
        f.write("a/x.txt", 5000);
        f.write("b.txt", 3000);
        ScanTarget target;
        target.root = f.root;
        merge_scan_result(app, target, test::fresh_scan(f.root));
        app.view.current_scan = 0;
    }
    // The path must be in the first scan, as the result is dereferenced unchecked. Each call
    // searches the current tree, so a number taken after a rescan fits the new nodes.
    std::uint32_t node(const char* relative) const { return *find_node_by_path(app.home.scans[0].tree->nodes, relative); }
};

TEST(RescanFrames, RescansMovesAndPutBacksAreAppliedByTheFrames) {
    ShownRescan shown;
    test::RescanFixture& f = shown.f;
    App& app = shown.app;
    const auto node = [&](const char* relative) { return shown.node(relative); };

    // Written after the scan was taken, so only a rescan of a can bring it into the tree.
    f.write("a/new.txt", 100);
    request_rescan(app, node("a"), 0);
    ASSERT_TRUE(test::frames_until(app, [&] { return !app.home.rescan_job; }));
    EXPECT_TRUE(find_node_by_path(app.home.scans[0].tree->nodes, "a/new.txt"));
    ASSERT_TRUE(app.toast);
    EXPECT_EQ(app.toast->message, "Rescanned a.");

    ASSERT_TRUE(test::queue_at_once(app, node("b.txt")));
    // The file has to be queued before this call, because the identities passed along are read
    // from the record's queue.
    apply_cleanup_effects(app, start_cleanup_move(app.cleanup, app.home.scans, app.view.current_scan, {},
                                                  identities_of_queue(app.home.scans[*app.view.current_scan]),
                                                  CleanupStart{f.setup, app.repaint, {}}));
    ASSERT_TRUE(test::frames_until(app, [&] { return !app.cleanup.cleanup_job; }));
    EXPECT_FALSE(fs::exists(f.root / "b.txt"));
    // The moved file keeps its node in the tree and is only marked as removed: 1 now, and 0 again
    // after the put-back.
    EXPECT_EQ(removed_mark(app.home.scans[0], node("b.txt")), 1);
    EXPECT_TRUE(app.view.sizes_dirty);

    undo_last_step(app);
    // This wait also ends at once if no put-back was ever started, so the checks after it are what
    // show that the undo worked.
    ASSERT_TRUE(test::frames_until(app, [&] { return !app.cleanup.put_back_job; }));
    EXPECT_TRUE(fs::exists(f.root / "b.txt"));
    EXPECT_EQ(removed_mark(app.home.scans[0], node("b.txt")), 0);
    EXPECT_EQ(app.toast->message, "Put back from the Trash.");
}

// Ctrl+R and Ctrl+Z on the rings page reach the folder rescan and the cleanup undo.
TEST(RescanFrames, TheRescanAndUndoKeysReachTheirOwners) {
    ShownRescan shown;
    test::RescanFixture& f = shown.f;
    App& app = shown.app;
    const auto node = [&](const char* relative) { return shown.node(relative); };
    select_scan(app.view, app.home.scans, app.settings, app.filter, 0, 0, 0);
    app.view.showing_rings = true;
    // Press and release are both fed before the one frame that handles them, so that frame must
    // still notice the key.
    const auto ctrl_tap = [&](int key) {
        constexpr KeyMods CTRL{true, false, false, false};
        feed_key(app.ui.keys, ImGui::GetIO(), key, true, CTRL);
        feed_key(app.ui.keys, ImGui::GetIO(), key, false, CTRL);
        test::app_frame(app, 1.0);
    };

    // With the focus below the root, Ctrl+R rescans that folder alone; at the root it would start
    // a whole scan. Leaving the root also puts node 0 into the history checked below.
    navigate_to(app.view, app.home.scans, app.settings, node("a"), 0, true);
    f.write("a/new.txt", 100);
    ctrl_tap(SDL_SCANCODE_R);
    EXPECT_TRUE(app.home.rescan_job) << "the focus is being rescanned";
    ASSERT_TRUE(test::frames_until(app, [&] { return !app.home.rescan_job; }));
    EXPECT_TRUE(find_node_by_path(app.home.scans[0].tree->nodes, "a/new.txt"));
    EXPECT_EQ(app.view.focus, node("a"));
    EXPECT_EQ(app.view.view_history, std::vector<std::uint32_t>{0}) << "Back still leads to the root";

    ASSERT_TRUE(test::queue_at_once(app, node("b.txt")));
    apply_cleanup_effects(app, start_cleanup_move(app.cleanup, app.home.scans, app.view.current_scan, {},
                                                  identities_of_queue(app.home.scans[*app.view.current_scan]),
                                                  CleanupStart{f.setup, app.repaint, {}}));
    ASSERT_TRUE(test::frames_until(app, [&] { return !app.cleanup.cleanup_job; }));
    // Has to hold before the undo, or the last check would pass with the file never having left.
    ASSERT_FALSE(fs::exists(f.root / "b.txt"));
    ctrl_tap(SDL_SCANCODE_Z);
    ASSERT_TRUE(test::frames_until(app, [&] { return !app.cleanup.put_back_job; }));
    EXPECT_TRUE(fs::exists(f.root / "b.txt"));
}

// Ctrl+R at the root reads the whole scan again into a new record; Back still leads where it
// led, and the selection stays, by path.
TEST(RescanFrames, AWholeRescanByCtrlRKeepsTheBackHistoryAndTheSelection) {
    ShownRescan shown;
    test::RescanFixture& f = shown.f;
    App& app = shown.app;
    // The fixture's first scan lacks this folder, so the root is scanned and merged once more
    // before node numbers are taken.
    f.write("a/sub/y.txt", 100);
    ScanTarget target;
    target.root = f.root;
    merge_scan_result(app, target, test::fresh_scan(f.root));
    select_scan(app.view, app.home.scans, app.settings, app.filter, 0, 0, 0);
    // Each step records the focus it leaves: root to a, a to a/sub, a/sub to root gives the
    // history root, a, a/sub, with the focus back at the root.
    navigate_to(app.view, app.home.scans, app.settings, shown.node("a"), 0, true);
    navigate_to(app.view, app.home.scans, app.settings, shown.node("a/sub"), 0, true);
    navigate_to(app.view, app.home.scans, app.settings, 0, 0, true);
    app.view.chart_selection = shown.node("b.txt");
    const std::uint64_t old_id = app.home.scans[0].scan_id;

    // 100000 bytes in c outweigh the 5100 in a and the 3000 of b.txt, so history or selection
    // carried over by number would point at the wrong nodes.
    f.write("c/new.txt", 100000);  // sorts first: every node number changes
    constexpr KeyMods CTRL{true, false, false, false};
    feed_key(app.ui.keys, ImGui::GetIO(), SDL_SCANCODE_R, true, CTRL);
    feed_key(app.ui.keys, ImGui::GetIO(), SDL_SCANCODE_R, false, CTRL);
    test::app_frame(app, 1.0);
    ASSERT_TRUE(app.home.scan_job) << "the whole scan is read again";
    // Starting a scan leaves the rings page and its result opens it again, so both conditions are
    // awaited.
    ASSERT_TRUE(test::frames_until(app, [&] { return !app.home.scan_job && app.view.showing_rings; }));
    ASSERT_NE(app.home.scans[0].scan_id, old_id);
    ASSERT_TRUE(find_node_by_path(app.home.scans[0].tree->nodes, "c/new.txt"));

    EXPECT_EQ(app.view.focus, 0u);
    // The expected numbers are looked up in the new tree, so this passes only if the history was
    // translated by path.
    EXPECT_EQ(app.view.view_history, (std::vector<std::uint32_t>{0, shown.node("a"), shown.node("a/sub")}));
    EXPECT_EQ(app.view.chart_selection, shown.node("b.txt"));
    navigate_back(app.view, app.home.scans, app.settings, 2.0);
    EXPECT_EQ(app.view.focus, shown.node("a/sub"));
}

}  // namespace
}  // namespace qf
