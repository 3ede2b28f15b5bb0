// Forgetting an open scan on the home screen.
#include <gtest/gtest.h>

#include <variant>

#include "app/queue_at_once.h"
#include "app/forget_scan.h"
#include "app/rescan_fixture.h"
#include "cleanup/cleanup_job.h"
#include "cleanup/trash_worker.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

// Scan 0 is given a finished move, a later queue edit, a requested rescan and a waiting one before
// it is forgotten, and a second scan stands beside it to show what must survive.
TEST(ForgetScan, ItsMovesToTheTrashCanStillBePutBackItsQueueEditsAndRescansGo) {
    test::RescanFixture f;
    f.write("x.txt", 4000);
    f.write("y.txt", 4000);
    f.write("sub/z.txt", 10);
    const fs::path other = f.dir.make_dir("other");
    f.open_scan();
    App& app = f.app;
    ASSERT_TRUE(test::queue_at_once(app, f.node("x.txt")));
    apply_cleanup_effects(app, start_cleanup_move(app.cleanup, app.home.scans, app.view.current_scan, {},
                                                  identities_of_queue(app.home.scans[*app.view.current_scan]),
                                                  CleanupStart{f.setup, app.repaint, {}}));
    test::finish_cleanup(app);
    ASSERT_FALSE(fs::exists(f.root / "x.txt"));
    // This queueing comes after the move and is never carried out, so the single undo step
    // expected below has to be the move of x.txt.
    ASSERT_TRUE(test::queue_at_once(app, f.node("y.txt")));
    request_rescan(app, f.node("sub"), 0);
    // Pushed directly so that the waiting queue is certainly not empty when the scan goes;
    // otherwise the check for an empty queue would prove nothing.
    app.home.rescan_queue.push_back(RescanRequest{f.root / "sub", "sub", f.scan().scan_id, true});
    ScanTarget second;
    second.root = other;
    merge_scan_result(app, second, test::fresh_scan(other));

    forget_scan(app, 0);
    EXPECT_EQ(f.toast(), "Forgot the scan of " + f.root.string() + ".");
    ASSERT_EQ(app.home.scans.size(), 1u);
    EXPECT_EQ(app.home.scans[0].target.root, other);
    EXPECT_FALSE(app.view.current_scan);
    EXPECT_FALSE(app.view.showing_rings);
    EXPECT_FALSE(app.home.rescan_job);
    EXPECT_TRUE(app.home.rescan_queue.empty());
    ASSERT_EQ(app.cleanup.undo_stack.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<UndoMoved>(app.cleanup.undo_stack[0]));

    // The undo runs after its scan has left the list, so putting x.txt back must not depend on
    // that scan's record.
    undo_last_step(app);
    test::finish_cleanup(app);
    EXPECT_TRUE(fs::exists(f.root / "x.txt"));
    EXPECT_EQ(f.toast(), "Put back from the Trash.");
}

TEST(ForgetScan, AnEarlierScanLetsTheShownOneMoveDownAPlace) {
    test::RescanFixture f;
    const fs::path first = f.dir.make_dir("first");
    ScanTarget target;
    target.root = first;
    merge_scan_result(f.app, target, test::fresh_scan(first));
    f.write("a.txt", 10);
    target.root = f.root;
    merge_scan_result(f.app, target, test::fresh_scan(f.root));
    // Index 1 is the scan of f.root. Erasing index 0 shifts it down, so current_scan must go from
    // 1 to 0 to keep naming the same scan.
    f.app.view.current_scan = 1;
    f.app.view.focus = 0;
    forget_scan(f.app, 0);
    EXPECT_EQ(f.app.view.current_scan, 0u);
    forget_scan(f.app, 5);  // out of range: nothing
    EXPECT_EQ(f.app.home.scans.size(), 1u);
}

}  // namespace
}  // namespace qf
