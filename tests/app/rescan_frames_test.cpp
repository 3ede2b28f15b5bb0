// Folder rescans, moves to the Trash and put-backs reaching the application through its
// frames: each channel is read at its place in the frame and its outcome applied.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_frame.h"
#include "app/cleanup_actions.h"
#include "cleanup/cleanup_job.h"
#include "core/tree_query.h"
#include "home/folder_rescan.h"
#include "home/rescan_fixture.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

TEST(RescanFrames, RescansMovesAndPutBacksAreAppliedByTheFrames) {
    test::RescanFixture f;
    f.write("a/x.txt", 5000);
    f.write("b.txt", 3000);
    test::HeadlessFrame frame;
    auto owned = test::headless_app();
    App& app = *owned;
    ScanTarget target;
    target.root = f.root;
    merge_scan_result(app, target, test::fresh_scan(f.root));
    app.view.current_scan = 0;
    const auto node = [&](const char* relative) { return *find_node_by_path(app.home.scans[0].tree->nodes, relative); };

    f.write("a/new.txt", 100);
    request_rescan(app, node("a"), 0);
    ASSERT_TRUE(test::frames_until(app, [&] { return !app.home.rescan_job; }));
    EXPECT_TRUE(find_node_by_path(app.home.scans[0].tree->nodes, "a/new.txt"));
    ASSERT_TRUE(app.toast);
    EXPECT_EQ(app.toast->message, "Rescanned a.");

    ASSERT_TRUE(queue_node_for_cleanup(app, node("b.txt")));
    apply_cleanup_effects(app, start_cleanup_move(app.cleanup, app.home.scans, app.view.current_scan, {},
                                                  CleanupStart{f.setup, app.repaint, {}}));
    ASSERT_TRUE(test::frames_until(app, [&] { return !app.cleanup.cleanup_job; }));
    EXPECT_FALSE(fs::exists(f.root / "b.txt"));
    EXPECT_EQ(app.home.scans[0].removed[node("b.txt")], 1);
    EXPECT_TRUE(app.view.sizes_dirty);

    undo_last_step(app);
    ASSERT_TRUE(test::frames_until(app, [&] { return !app.cleanup.put_back_job; }));
    EXPECT_TRUE(fs::exists(f.root / "b.txt"));
    EXPECT_EQ(app.home.scans[0].removed[node("b.txt")], 0);
    EXPECT_EQ(app.toast->message, "Put back from the Trash.");
}

}  // namespace
}  // namespace qf
