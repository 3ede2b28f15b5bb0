// Folder rescans of open scans of real temporary folders: the rebuilt tree, and everything
// that named nodes of the old tree following it by path.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <variant>

#include "cleanup/cleanup_job.h"
#include "cleanup/trash_worker.h"
#include "cleanup/undo_entry.h"
#include "app/queue_at_once.h"
#include "app/worker_results.h"
#include "app/rescan_fixture.h"
#include "app/scan_requests.h"
#include "home/scan_jobs.h"
#include "app/tree_replacement.h"

namespace qf {
namespace {

namespace fs = std::filesystem;
using test::RescanFixture;

void expect_same_nodes(const ScanTree& got, const ScanTree& want) {
    ASSERT_EQ(got.nodes.size(), want.nodes.size());
    for (std::size_t i = 0; i < got.nodes.size(); ++i) {
        const TreeNode& a = got.nodes[i];
        const TreeNode& b = want.nodes[i];
        EXPECT_EQ(std::tie(a.name, a.kind, a.size, a.files, a.parent, a.child_count, a.mtime),
                  std::tie(b.name, b.kind, b.size, b.files, b.parent, b.child_count, b.mtime))
            << "node " << i << " " << b.name;
    }
}

// Writes each file (path under the root, size in bytes) and opens the scan of the root.
void open_scan_with(RescanFixture& f, std::initializer_list<std::pair<const char*, std::size_t>> files) {
    for (const auto& [relative, bytes] : files) f.write(relative, bytes);
    f.open_scan();
}

TEST(FolderRescan, AfterFilesWereAddedAndRemovedEqualsAFreshScanAndKeepsStateByPath) {
    RescanFixture f;
    open_scan_with(f, {{"a/x.txt", 100}, {"a/b/y.bin", 9000}, {"a/b/c/keep.bin", 3000},
                       {"a/gone/old.log", 5000}, {"d/z.txt", 10}, {"d/w.txt", 20}, {"top.jpg", 20000}});
    App& app = f.app;

    // Queue, undo entries, a mark, focus, history and selection, all on nodes of the old tree.
    ASSERT_TRUE(test::queue_at_once(app, f.node("a/b/y.bin")));
    ASSERT_TRUE(test::queue_at_once(app, f.node("a/gone")));
    ASSERT_TRUE(test::queue_at_once(app, f.node("d/z.txt")));
    app.view.focus = f.node("a/b/c");
    app.view.layout_root = app.view.focus;
    app.view.view_history = {0, f.node("a"), f.node("a/gone"), f.node("a/b")};
    app.view.chart_selection = f.node("a/b/c/keep.bin");
    app.view.color_positions[5] = 0.5f;
    const std::uint64_t scan_id = f.scan().scan_id;
    const std::uint64_t generation = f.scan().generation;

    fs::remove(f.root / "a/x.txt");
    fs::remove_all(f.root / "a/gone");
    f.write("a/new.txt", 30000);
    f.write("a/b/deeper/w.bin", 70000);
    request_rescan(app, f.node("a"), 0);
    ASSERT_TRUE(app.home.rescan_job);
    // Moved away while the rescan runs: the worker did not know, the new tree must hide it.
    mark_removed(app.home.scans[0], f.node("d/w.txt"));
    test::finish_rescans(app);

    expect_same_nodes(*f.scan().tree, test::fresh_scan(f.root));
    EXPECT_EQ(f.scan().scan_id, scan_id);
    EXPECT_EQ(f.scan().generation, generation + 1);
    EXPECT_EQ(f.toast(), "Rescanned a.");

    std::vector<std::string> queued;
    for (const std::uint32_t n : f.scan().cleanup_queue) queued.push_back(f.path_of(n));
    EXPECT_EQ(queued, (std::vector<std::string>{"a/b/y.bin", "d/z.txt"}));
    std::vector<std::string> marked;
    for (std::uint32_t n = 0; n < f.scan().removed.size(); ++n) {
        if (f.scan().removed[n]) marked.push_back(f.path_of(n));
    }
    EXPECT_EQ(marked, std::vector<std::string>{"d/w.txt"});

    // The queue edit of the folder that went is dropped; the others follow their nodes.
    ASSERT_EQ(app.cleanup.undo_stack.size(), 2u);
    EXPECT_EQ(f.path_of(std::get<UndoQueued>(app.cleanup.undo_stack[0]).node), "a/b/y.bin");
    EXPECT_EQ(f.path_of(std::get<UndoQueued>(app.cleanup.undo_stack[1]).node), "d/z.txt");

    EXPECT_EQ(f.path_of(app.view.focus), "a/b/c");
    EXPECT_EQ(app.view.layout_root, app.view.focus);
    ASSERT_TRUE(app.view.chart_selection);
    EXPECT_EQ(f.path_of(*app.view.chart_selection), "a/b/c/keep.bin");
    std::vector<std::string> history;
    for (const std::uint32_t n : app.view.view_history) history.push_back(n == 0 ? "/" : f.path_of(n));
    EXPECT_EQ(history, (std::vector<std::string>{"/", "a", "a/b"}));
    EXPECT_TRUE(app.view.color_positions.empty());
    EXPECT_TRUE(app.view.sizes_dirty);
}

TEST(FolderRescan, FocusFallsBackToTheRootWhenItsFolderWentOrBecameAFile) {
    struct Case {
        const char* what;
        void (*change)(const RescanFixture&);
    };
    const Case cases[] = {
        {"deleted", [](const RescanFixture& f) { fs::remove_all(f.root / "a/sub"); }},
        {"now a file",
         [](const RescanFixture& f) {
             fs::remove_all(f.root / "a/sub");
             f.write("a/sub", 10);
         }},
    };
    for (const Case& c : cases) {
        RescanFixture f;
        f.write("a/sub/f.txt", 10);
        f.write("a/other.txt", 10);
        f.open_scan();
        f.app.view.focus = f.node("a/sub");
        c.change(f);
        request_rescan(f.app, f.node("a"), 0);
        test::finish_rescans(f.app);
        EXPECT_EQ(f.app.view.focus, 0u) << c.what;
        EXPECT_EQ(f.toast(), "Rescanned a.") << c.what;
    }
}

TEST(FolderRescan, TheSameFolderAskedTwiceWhileAnotherRunsIsQueuedOnceAndClosedScansAreSkipped) {
    RescanFixture f;
    f.write("a/f.txt", 10);
    f.write("b/g.txt", 10);
    f.open_scan();
    request_rescan(f.app, f.node("a"), 0);
    ASSERT_TRUE(f.app.home.rescan_job);
    request_rescan(f.app, f.node("b"), 0);
    request_rescan(f.app, f.node("b"), 0);
    EXPECT_EQ(f.app.home.rescan_queue.size(), 1u);
    // A request of a scan that is no longer open is dropped when its turn comes.
    f.app.home.rescan_queue.push_front(RescanRequest{f.root / "a", "a", 999, false});
    test::finish_rescans(f.app);
    EXPECT_EQ(f.toast(), "Rescanned b.");
}

// A folder that can no longer be read keeps its old subtree, and the notice says the rescan
// failed. Returns 0, or the number of the check that failed.
int rescan_keeps_old_subtree(RescanFixture& f, const std::string& folder) {
    const std::size_t count = f.nodes().size();
    const auto tree = f.scan().tree;
    request_rescan(f.app, f.node(folder), 0);
    test::finish_rescans(f.app);
    if (f.scan().tree != tree) return 1;
    if (f.nodes().size() != count) return 2;
    if (!find_node_by_path(f.nodes(), folder + "/inner.txt")) return 3;
    if (f.toast() != "Couldn't rescan " + folder + ".") return 4;
    return 0;
}

TEST(FolderRescan, ADeletedFolderLeavesTheTreeAndThePlainNoticeSaysItIsGone) {
    RescanFixture f;
    f.write("a/gone/inner.txt", 40000);
    f.write("a/kept.txt", 10);
    f.open_scan();
    const std::uint64_t root_before = f.nodes()[0].size;
    const std::uint64_t a_before = f.nodes()[f.node("a")].size;
    const std::uint64_t lost = f.nodes()[f.node("a/gone")].size;
    f.app.view.focus = f.node("a");
    fs::remove_all(f.root / "a/gone");
    request_rescan(f.app, f.node("a/gone"), 0);
    test::finish_rescans(f.app);
    EXPECT_FALSE(find_node_by_path(f.nodes(), "a/gone"));
    EXPECT_EQ(f.nodes()[0].size, root_before - lost);
    EXPECT_EQ(f.nodes()[f.node("a")].size, a_before - lost);
    EXPECT_EQ(f.path_of(f.app.view.focus), "a");
    EXPECT_EQ(f.toast(), "gone no longer exists, so it left the chart.");
    EXPECT_EQ(f.app.toast->look, NoticeLook::Plain);

    // A rescan that went as asked is plain news too; a failure is a warning.
    request_rescan(f.app, f.node("a"), 0);
    test::finish_rescans(f.app);
    EXPECT_EQ(f.toast(), "Rescanned a.");
    EXPECT_EQ(f.app.toast->look, NoticeLook::Plain);
    fs::rename(f.root, f.dir.path / "elsewhere");
    request_rescan(f.app, f.node("a"), 0);
    test::finish_rescans(f.app);
    EXPECT_EQ(f.toast(), "Couldn't rescan a: the disk isn't connected.");
    EXPECT_EQ(f.app.toast->look, NoticeLook::Warning);
}

TEST(FolderRescan, AFolderNoLongerReadableKeepsItsOldSubtree) {
    RescanFixture f;
    f.write("locked/inner.txt", 4000);
    f.write("kept.txt", 10);
    f.open_scan();
    // The unprivileged child may walk to the scan but not into the locked folder.
    for (const fs::path& p : {f.dir.path, f.root}) ASSERT_EQ(::chmod(p.c_str(), 0755), 0);
    ASSERT_EQ(::chmod((f.root / "locked").c_str(), 0700), 0);
    const int status = test::run_as_unprivileged_child(
        [](void* arg) { return rescan_keeps_old_subtree(*static_cast<RescanFixture*>(arg), "locked"); }, &f);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(::chmod((f.root / "locked").c_str(), 0755), 0);
}

TEST(FolderRescan, TheDiskGoneDuringARescanKeepsTheTreeAndSaysSo) {
    RescanFixture f;
    f.write("a/inner.txt", 4000);
    f.open_scan();
    const auto tree = f.scan().tree;
    const std::uint32_t a = f.node("a");
    // The scan's root stops opening, as an unplugged disk's mount point does.
    fs::rename(f.root, f.dir.path / "elsewhere");
    request_rescan(f.app, a, 0);
    test::finish_rescans(f.app);
    EXPECT_EQ(f.scan().tree, tree);
    EXPECT_EQ(f.toast(), "Couldn't rescan a: the disk isn't connected.");
}

TEST(FolderRescan, NewCharactersOfARescanOrARebuiltTreeReachTheFontAtlas) {
    RescanFixture f;
    f.write("a/inner.txt", 4000);
    f.open_scan();
    // A folder rescan brings a Hebrew name: its letters and its script are noted.
    f.write("a/\u05E9\u05DC\u05D5\u05DD.txt", 10);
    request_rescan(f.app, f.node("a"), 0);
    test::finish_rescans(f.app);
    EXPECT_TRUE(f.app.ui.name_glyphs.contains(U'\u05E9'));
    EXPECT_NE(f.app.script_bits.seen & 4, 0);
    // A tree rebuilt elsewhere (the duplicate search) brings a CJK name.
    f.write("b/\u6F22.txt", 10);
    replace_scan_tree(f.app, 0, test::fresh_scan(f.root), f.scan().removed);
    EXPECT_TRUE(f.app.ui.name_glyphs.contains(U'\u6F22'));
}

TEST(FolderRescan, AnOutcomeForATreeReplacedMeanwhileIsDropped) {
    RescanFixture f;
    f.write("a/inner.txt", 4000);
    f.open_scan();
    request_rescan(f.app, f.node("a"), 0);
    // Another tree arrives first (a duplicate search that added files, say).
    replace_scan_tree(f.app, 0, test::fresh_scan(f.root), f.scan().removed);
    const auto tree = f.scan().tree;
    test::finish_rescans(f.app);
    EXPECT_EQ(f.scan().tree, tree);
    EXPECT_EQ(f.toast(), "");
}

TEST(FolderRescan, TheRootOfAFolderScanIsScannedAgainAtOnce) {
    RescanFixture f;
    f.write("a/inner.txt", 4000);
    f.open_scan();
    request_rescan(f.app, 0, 0);
    EXPECT_TRUE(f.app.home.rescan_queue.empty());
    ASSERT_TRUE(f.app.home.scan_job);
    EXPECT_EQ(f.app.home.target_rows.size(), 1u);
    test::run_until([&] { return !f.app.home.scan_job; }, [&] { (void)receive_scan_results(f.app); });
}

// The scanned folder deleted, then scanned again: the scan is closed with its queued items, and
// the notice says the folder no longer exists (not that a disk may be disconnected).
TEST(FolderRescan, ARootDeletedSinceItsScanClosesTheScanWithItsQueue) {
    RescanFixture f;
    f.write("a/inner.txt", 4000);
    f.write("b.txt", 3000);
    f.open_scan();
    ASSERT_TRUE(test::queue_at_once(f.app, f.node("b.txt")));
    ASSERT_EQ(f.scan().cleanup_queue.size(), 1u);
    std::filesystem::remove_all(f.root);
    request_rescan(f.app, 0, 0);
    test::run_until([&] { return !f.app.home.scan_job; }, [&] { (void)receive_scan_results(f.app); });
    EXPECT_TRUE(f.app.home.scans.empty()) << "no card with the old figures, no queue for the folder";
    EXPECT_FALSE(f.app.view.current_scan);
    EXPECT_EQ(f.toast(), f.root.string() + " no longer exists: its scan was closed and nothing of it stays queued.");
}

// A move to the Trash running while a folder of the same scan is rescanned: its outcome
// lands in the new tree, and its undo step puts the items back.
TEST(FolderRescan, AMoveToTheTrashRunningDuringARescanLandsInTheNewTree) {
    RescanFixture f;
    open_scan_with(f, {{"docs/x.txt", 5000}, {"docs/y.txt", 5000}, {"keep/k.txt", 100}, {"a.txt", 3000}});
    App& app = f.app;
    ASSERT_TRUE(test::queue_at_once(app, f.node("a.txt")));
    ASSERT_TRUE(test::queue_at_once(app, f.node("docs/x.txt")));
    apply_cleanup_effects(app, start_cleanup_move(app.cleanup, app.home.scans, app.view.current_scan, {},
                                                  identities_of_queue(app.home.scans[*app.view.current_scan]),
                                                  CleanupStart{f.setup, app.repaint, {}}));
    ASSERT_TRUE(app.cleanup.cleanup_job);
    // The new file exists before the rescan starts, whose worker reads the folder at once.
    f.write("keep/new.txt", 100);
    request_rescan(app, f.node("keep"), 0);
    test::finish_rescans(app);  // the move's outcome waits in its channel meanwhile
    ASSERT_TRUE(find_node_by_path(f.nodes(), "keep/new.txt"));

    test::finish_cleanup(app);
    EXPECT_TRUE(f.scan().cleanup_queue.empty());
    EXPECT_EQ(removed_mark(f.scan(), f.node("a.txt")), 1);
    EXPECT_EQ(removed_mark(f.scan(), f.node("docs/x.txt")), 1);
    EXPECT_FALSE(fs::exists(f.root / "a.txt"));
    ASSERT_FALSE(app.cleanup.undo_stack.empty());
    EXPECT_TRUE(std::holds_alternative<UndoMoved>(app.cleanup.undo_stack.back()));

    undo_last_step(app);
    test::finish_cleanup(app);
    EXPECT_TRUE(fs::exists(f.root / "a.txt"));
    EXPECT_TRUE(fs::exists(f.root / "docs/x.txt"));
    EXPECT_EQ(removed_mark(f.scan(), f.node("a.txt")), 0);
    EXPECT_EQ(removed_mark(f.scan(), f.node("docs/x.txt")), 0);
}

// The whole scan done again while the move runs: the new scan under its new id takes over
// the move, whose items the new scan no longer has; putting them back brings them into its
// tree through a silent refresh.
TEST(FolderRescan, AMoveRunningWhileTheScanIsReplacedFollowsTheNewScan) {
    RescanFixture f;
    f.write("docs/x.txt", 5000);
    f.write("a.txt", 3000);
    f.open_scan();
    App& app = f.app;
    ASSERT_TRUE(test::queue_at_once(app, f.node("docs/x.txt")));
    apply_cleanup_effects(app, start_cleanup_move(app.cleanup, app.home.scans, app.view.current_scan, {},
                                                  identities_of_queue(app.home.scans[*app.view.current_scan]),
                                                  CleanupStart{f.setup, app.repaint, {}}));
    ASSERT_TRUE(app.cleanup.cleanup_job);
    test::run_until([&] { return app.cleanup.cleanup_job->done->load() == 1; }, [] {});
    ScanTarget target;
    target.root = f.root;
    const MergedScan merged = merge_scan_result(app, target, test::fresh_scan(f.root));
    ASSERT_TRUE(merged.replaced);
    const std::uint64_t new_id = f.scan().scan_id;
    EXPECT_EQ(app.cleanup.cleanup_job->scan_id, new_id);

    test::finish_cleanup(app);
    ASSERT_EQ(app.cleanup.undo_stack.size(), 1u) << "the queue edit of the old tree went, the move stayed";
    const auto& moved = std::get<UndoMoved>(app.cleanup.undo_stack.back());
    EXPECT_EQ(moved.scan_id, new_id);
    EXPECT_FALSE(find_node_by_path(f.nodes(), "docs/x.txt"));

    undo_last_step(app);
    test::finish_cleanup(app);
    EXPECT_TRUE(fs::exists(f.root / "docs/x.txt"));
    ASSERT_EQ(app.home.rescan_queue.size() + (app.home.rescan_job ? 1 : 0), 1u);
    test::finish_rescans(app);
    EXPECT_TRUE(find_node_by_path(f.nodes(), "docs/x.txt")) << "the refresh put the item back in the tree";
    EXPECT_EQ(f.toast(), "Put back from the Trash.") << "a refresh shows no notice of its own";
}

TEST(FolderRescan, ItemsPutBackWhileARescanRanComeBackThroughARefresh) {
    RescanFixture f;
    f.write("a/x.txt", 5000);
    f.write("b/y.txt", 100);
    f.open_scan();
    App& app = f.app;
    // x.txt was moved away before the rescan started...
    mark_removed(app.home.scans[0], f.node("a/x.txt"));
    request_rescan(app, f.node("b"), 0);
    // ...and is put back while it runs: the worker leaves it out of the new tree.
    app.home.scans[0].removed[f.node("a/x.txt")] = 0;
    test::finish_rescans(app);
    EXPECT_TRUE(find_node_by_path(f.nodes(), "a/x.txt"));
    EXPECT_EQ(f.toast(), "Rescanned b.");
}

TEST(RefreshPathInScan, AMissingItemQueuesOneRefreshOfItsShallowestMissingFolder) {
    RescanFixture f;
    f.write("a/keep.txt", 10);
    f.open_scan();
    const std::uint64_t id = f.scan().scan_id;
    refresh_path_in_scan(f.app.home, id, f.root / "a/new/deeper/file.txt");
    refresh_path_in_scan(f.app.home, id, f.root / "a/new/deeper/file.txt");
    ASSERT_EQ(f.app.home.rescan_queue.size(), 1u);
    const RescanRequest& request = f.app.home.rescan_queue.front();
    EXPECT_EQ(request.path, f.root / "a/new");
    EXPECT_EQ(request.name, "new");
    EXPECT_TRUE(request.add_missing);
    EXPECT_EQ(request.scan_id, id);
}

TEST(MergeScanResult, RescansOfAReplacedScanFollowItOnlyWhenSilent) {
    RescanFixture f;
    f.write("a/f.txt", 10);
    f.write("b/g.txt", 10);
    f.open_scan();
    App& app = f.app;
    const std::uint64_t old_id = f.scan().scan_id;
    request_rescan(app, f.node("a"), 0);  // in flight, a user's request
    app.home.rescan_queue.push_back(RescanRequest{f.root / "b", "b", old_id, false});
    app.home.rescan_queue.push_back(RescanRequest{f.root / "b/h", "h", old_id, true});
    app.home.rescan_queue.push_back(RescanRequest{f.root / "b", "b", 4242, false});
    ScanTarget target;
    target.root = f.root;
    merge_scan_result(app, target, test::fresh_scan(f.root));
    const std::uint64_t new_id = f.scan().scan_id;
    EXPECT_FALSE(app.home.rescan_job);
    ASSERT_EQ(app.home.rescan_queue.size(), 2u);
    EXPECT_EQ(app.home.rescan_queue[0].scan_id, new_id);
    EXPECT_TRUE(app.home.rescan_queue[0].add_missing);
    EXPECT_EQ(app.home.rescan_queue[1].scan_id, 4242u);
}

TEST(QueueForCleanup, ARefusalSaysWhy) {
    RescanFixture f;
    f.write("a/f.txt", 10);
    f.write("b.txt", 10);
    f.open_scan();
    App& app = f.app;
    ASSERT_TRUE(test::queue_at_once(app, f.node("a")));
    mark_removed(app.home.scans[0], f.node("b.txt"));
    struct Case {
        std::uint32_t node;
        const char* notice;
    };
    const Case cases[] = {
        {0, "is the scanned folder itself and can't be queued."},
        {f.node("a/f.txt"), "f.txt is already queued."},
        {f.node("b.txt"), "b.txt is already in the Trash."},
    };
    for (const Case& c : cases) {
        app.toast.reset();
        EXPECT_FALSE(test::queue_at_once(app, c.node));
        EXPECT_NE(f.toast().find(c.notice), std::string::npos) << f.toast();
    }
}

}  // namespace
}  // namespace qf
