/*
 * Checks the scanning, folder rescan and disk list workers, mostly by calling their thread bodies
 * directly on the test's own thread. A body gets the sending end of a channel and a repaint
 * handle; the test then takes the outcome with receive and reads the number of repaints from
 * RepaintCounter. The rescan tests scan a folder, change it on disk, rescan a part of it and,
 * where the whole tree matters, compare the result with a new full scan. The last tests go through
 * the spawn functions, once with thread starts failing and once with a real thread.
 */
#include "core/scan_workers.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>

#include "core/root_scan.h"
#include "core/tree_query.h"
#include "platform/thread.h"
#include "support/failing_spawns.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

struct RepaintCounter {
    RepaintHandle handle;
    std::shared_ptr<std::atomic<int>> count = std::make_shared<std::atomic<int>>(0);
    RepaintCounter() {
        // The callback owns its own reference to the count and does not capture this, so a copy of
        // the handle can still fire after the counter is gone.
        handle.connect([count = count] { count->fetch_add(1); });
    }
};

template <class T>
T receive(Receiver<T>& rx) {
    auto message = rx.try_recv();  // the bodies run on this thread: the message is already there
    // An ASSERT_ macro can only be used in a function returning void, so a missing message is
    // reported with EXPECT_TRUE here.
    EXPECT_TRUE(message.has_value());
    return std::move(*message);
}

// Always scans from nothing, with progress that no one else sees, so its result can serve both as
// the starting tree and as the expected one.
ScanTree fresh_scan(const fs::path& root) {
    ScanTarget target;
    target.root = root;
    ScanProgress progress;
    return scan_target(target, progress);
}

// Two trees are the same when every node and the ten-largest table agree.
void expect_same_tree(const ScanTree& got, const ScanTree& want) {
    // The sizes must agree before the loop, which uses one index for both trees.
    ASSERT_EQ(got.nodes.size(), want.nodes.size());
    for (std::size_t i = 0; i < got.nodes.size(); ++i) {
        const TreeNode& a = got.nodes[i];
        const TreeNode& b = want.nodes[i];
        // Nodes are compared position by position, links to parent and children included, so the
        // trees must also have the same order and not just the same contents.
        EXPECT_EQ(std::tie(a.name, a.kind, a.size, a.files, a.parent, a.first_child, a.child_count, a.mtime,
                           a.category, a.folder_children),
                  std::tie(b.name, b.kind, b.size, b.files, b.parent, b.first_child, b.child_count, b.mtime,
                           b.category, b.folder_children))
            << "node " << i << " " << b.name;
    }
    EXPECT_EQ(got.top_table, want.top_table);
    EXPECT_EQ(got.unreadable_nodes, want.unreadable_nodes);
}

TEST(FolderRescan, AfterFilesWereAddedAndRemovedEqualsAFreshScan) {
    const test::TempDir dir;
    dir.write_file("a/x.txt", std::string(100, 'x'));
    dir.write_file("a/b/y.bin", std::string(9000, 'y'));
    dir.write_file("a/gone/old.log", std::string(5000, 'o'));
    dir.write_file("c/z", "z");
    dir.write_file("top.jpg", std::string(20000, 'j'));
    auto old = std::make_shared<const ScanTree>(fresh_scan(dir.path));
    const std::size_t old_count = old->nodes.size();

    fs::remove(dir.path / "a/x.txt");
    fs::remove_all(dir.path / "a/gone");
    dir.write_file("a/new.txt", std::string(30000, 'n'));
    dir.write_file("a/b/deeper/w\xff.bin", std::string(70000, 'w'));
    dir.write_file("a/\u05E9\u05DC.txt", "s");

    auto [tx, rx] = make_channel<RescanOutcome>();
    RepaintCounter repaint;
    // The place is given twice, as a path on disk and as names from the tree's root. The byte
    // vector has one zero for each node of the old tree, and the last value is add_missing.
    folder_rescan_thread_body(RescanJob{dir.path / "a", {"a"}, std::vector<std::uint8_t>(old_count, 0), old, false},
                              std::move(tx), repaint.handle);
    const RescanOutcome outcome = receive(rx);
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->gone);
    // The rescan was asked for "a" only, yet the totals above it and the ten-largest table must
    // come out as a full scan gives them.
    expect_same_tree(outcome->tree, fresh_scan(dir.path));
    // The new name's characters are collected on this thread, not the window's.
    EXPECT_TRUE(std::ranges::find(outcome->tree.names.code_points, U'\u05E9') != outcome->tree.names.code_points.end());
    EXPECT_EQ(outcome->tree.names.bits, 4) << "Hebrew";
    EXPECT_EQ(repaint.count->load(), 1);
    EXPECT_EQ(old->nodes.size(), old_count);  // the old tree is left as it was
}

TEST(FolderRescan, RestoredFileIsAppendedWhenAllowed) {
    const test::TempDir dir;
    dir.write_file("a/keep", std::string(5000, 'k'));
    auto old = std::make_shared<const ScanTree>(fresh_scan(dir.path));
    // Taken before the new file is written, to measure the growth of the root against it.
    const std::uint64_t before = old->nodes[0].size;
    dir.write_file("a/back.txt", std::string(40000, 'b'));

    RescanJob job{dir.path / "a/back.txt", {"a", "back.txt"}, {}, old, true};
    const RescanOutcome outcome = rescan_folder_now(job);
    ASSERT_TRUE(outcome);
    const ScanTree& appended = outcome->tree;
    const auto file = find_node_by_path(appended.nodes, "a/back.txt");
    ASSERT_TRUE(file);
    EXPECT_EQ(appended.nodes[*file].kind, NodeKind::File);
    // The file's size is read from the tree and not taken as 40000, so the check does not depend
    // on how a scan measures size.
    EXPECT_EQ(appended.nodes[0].size, before + appended.nodes[*file].size);
    // With a size of 0 the sum above would hold even if the parents had never been updated.
    EXPECT_GT(appended.nodes[*file].size, 0u);

    // The file is on disk and only the old tree lacks it, so the refusal comes from add_missing
    // alone.
    job.add_missing = false;
    EXPECT_FALSE(rescan_folder_now(job)) << "a folder rescan of an item the tree lacks";
    job.add_missing = true;
    // Path and names must keep naming the same item, so both are changed.
    job.path = dir.path / "a/never.txt";
    job.names = {"a", "never.txt"};
    EXPECT_FALSE(rescan_folder_now(job)) << "the item does not exist";
    job.names.clear();
    EXPECT_FALSE(rescan_folder_now(job)) << "no names";
}

TEST(FolderRescan, FailsWhenTheScanRootIsGone) {
    // Held by pointer so that the folder can be deleted in the middle of the test with reset.
    auto dir = std::make_unique<test::TempDir>();
    dir->write_file("a/f", "f");
    auto old = std::make_shared<const ScanTree>(fresh_scan(dir->path));
    // A copy, because the path inside the TempDir goes away with it.
    const fs::path root = dir->path;
    dir.reset();
    auto [tx, rx] = make_channel<RescanOutcome>();
    RepaintCounter repaint;
    folder_rescan_thread_body(RescanJob{root / "a", {"a"}, {}, old, false}, std::move(tx), repaint.handle);
    const RescanOutcome outcome = receive(rx);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), RescanFailure::DiskGone) << "the worker says why, so the receiver touches no file";
    // A failed rescan asks for a repaint as well; without one the window might not notice the
    // answer.
    EXPECT_EQ(repaint.count->load(), 1);
}

TEST(FolderRescan, ADeletedFolderLeavesTheTreeAndItsParentsShrink) {
    const test::TempDir dir;
    dir.write_file("a/inner/f", std::string(40000, 'f'));
    dir.write_file("a/kept", std::string(8000, 'k'));
    dir.write_file("b", "b");
    auto old = std::make_shared<const ScanTree>(fresh_scan(dir.path));
    // Looked up while the old tree is the only one; the index is valid in that tree and must not
    // be used on the new one.
    const auto inner = find_node_by_path(old->nodes, "a/inner");
    ASSERT_TRUE(inner);
    fs::remove_all(dir.path / "a/inner");
    const RescanOutcome outcome = rescan_folder_now(RescanJob{dir.path / "a/inner", {"a", "inner"}, {}, old, false});
    ASSERT_TRUE(outcome);
    // A missing folder under a root that is still there is a success with gone set, unlike a
    // missing root, which is the error DiskGone.
    EXPECT_TRUE(outcome->gone);
    expect_same_tree(outcome->tree, fresh_scan(dir.path));
    const std::uint64_t lost = old->nodes[*inner].size;
    EXPECT_EQ(outcome->tree.nodes[0].size, old->nodes[0].size - lost);
    // Only the file f is taken off the count; the folder inner itself does not count as a file.
    EXPECT_EQ(outcome->tree.nodes[0].files, old->nodes[0].files - 1);
}

// The wording is handed to the scanner as a function, which gets the failed roots already joined
// into one text.
OpenFailedText english() {
    return [](const std::string& names) { return "Couldn't open " + names + ". Is the disk connected?"; };
}

// Sets nothing but the root. The volume_id stays at its default, which marks the target as a plain
// folder and not a disk.
ScanTarget target_at(const fs::path& root) {
    ScanTarget t;
    t.root = root;
    return t;
}

TEST(Scanner, RootsThatCannotBeOpenedOnlyLeaveTheirTotals) {
    const test::TempDir dir;
    dir.write_file("f", std::string(4096, 'f'));
    dir.write_file("\uD55C", "k");
    const fs::path file = dir.write_file("plain.txt", "x");
    auto progress = std::make_shared<ScanProgress>();
    auto [tx, rx] = make_channel<ScanOutcome>();
    RepaintCounter repaint;
    // One folder that opens, one path that does not exist and one plain file: a single root that
    // opens is enough for the job to succeed.
    scanner_thread_body({target_at(dir.path), target_at("/no/such/root"), target_at(file)}, progress, std::move(tx),
                        repaint.handle, english());
    ScanOutcome outcome = receive(rx);
    ASSERT_TRUE(outcome);
    ASSERT_EQ(outcome->size(), 1u);
    EXPECT_EQ((*outcome)[0].target.root, dir.path);
    // The names' characters travel with the result, collected on the scanning thread.
    EXPECT_TRUE(std::ranges::find((*outcome)[0].tree.names.code_points, U'\uD55C') != (*outcome)[0].tree.names.code_points.end());
    EXPECT_EQ((*outcome)[0].tree.names.bits, 1) << "Hangul";
    // Counts roots that were dealt with, whether they opened or not, so it reaches 3 with only one
    // result.
    EXPECT_EQ(progress->roots_done.load(), 3u);
    ASSERT_EQ(progress->root_totals.size(), 3u);
    // The byte counter runs over all roots. The two that failed add nothing, so it must equal the
    // first root's total.
    EXPECT_EQ(progress->root_totals[0].first, progress->bytes.load());
    EXPECT_EQ(progress->root_totals[1], std::make_pair(std::uint64_t{0}, 0.0));
    EXPECT_EQ(progress->root_totals[2], std::make_pair(std::uint64_t{0}, 0.0));
    EXPECT_EQ(repaint.count->load(), 1);
}

TEST(Scanner, NothingOpenedGivesTheWordedError) {
    const test::TempDir dir;
    const fs::path file = dir.write_file("plain.txt", "x");
    auto progress = std::make_shared<ScanProgress>();
    auto [tx, rx] = make_channel<ScanOutcome>();
    RepaintCounter repaint;
    // The second path lies below a plain file, so it cannot be opened, and its name is not valid
    // UTF-8, which the error text has to cope with.
    scanner_thread_body({target_at("/no/such/root"), target_at(file / "bad\xff")}, progress, std::move(tx),
                        repaint.handle, english());
    const ScanOutcome outcome = receive(rx);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().text, "Couldn't open /no/such/root, " + file.native() +
                                        "/bad\xef\xbf\xbd. Is the disk connected?");
    EXPECT_TRUE(outcome.error().gone_roots.empty()) << "neither is a folder whose parent is still there";
    EXPECT_EQ(progress->roots_done.load(), 2u);
}

// A folder deleted since its scan is told apart from a root that does not open, which may be a
// disk that is not connected: the former is named as gone, the latter worded as before.
TEST(Scanner, AFolderThatNoLongerExistsIsToldApart) {
    const test::TempDir dir;
    // The folder is never made: a missing name under a parent that exists is all the scanner finds
    // after a deletion, too.
    const fs::path deleted = dir.path / "deleted";
    ScanTarget disk = target_at(dir.path / "unplugged");
    disk.volume_id = "1234-ABCD";  // a disk's own target: missing means not connected
    struct Case {
        std::vector<ScanTarget> targets;
        std::string text;
        std::vector<fs::path> gone;
    };
    // With only a deleted folder the text stays empty, as there is nothing to word. In the last
    // case the two roots part ways: the deleted one goes to gone_roots and only /no/such/root is
    // named in the text, since its parent is missing as well.
    const Case cases[] = {
        {{target_at(deleted)}, "", {deleted}},
        {{disk}, "Couldn't open " + disk.root.native() + ". Is the disk connected?", {}},
        {{target_at(deleted), target_at("/no/such/root")}, "Couldn't open /no/such/root. Is the disk connected?",
         {deleted}},
    };
    for (const Case& c : cases) {
        auto progress = std::make_shared<ScanProgress>();
        auto [tx, rx] = make_channel<ScanOutcome>();
        RepaintCounter repaint;
        scanner_thread_body(c.targets, progress, std::move(tx), repaint.handle, english());
        const ScanOutcome outcome = receive(rx);
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error().text, c.text);
        EXPECT_EQ(outcome.error().gone_roots, c.gone);
    }
}

TEST(Scanner, CancelledJobSendsWhatWasFinishedAndDroppedReceiverStillRepaints) {
    const test::TempDir dir;
    auto progress = std::make_shared<ScanProgress>();
    // Set before the body runs, so neither root is tried. Roots that fail leave a zero total, but
    // these leave none.
    progress->cancel = true;
    auto [tx, rx] = make_channel<ScanOutcome>();
    RepaintCounter repaint;
    scanner_thread_body({target_at("/no/such/root"), target_at(dir.path)}, progress, std::move(tx), repaint.handle,
                        english());
    const ScanOutcome outcome = receive(rx);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->empty());
    EXPECT_TRUE(progress->root_totals.empty());

    auto [tx2, rx2] = make_channel<ScanOutcome>();
    { auto gone = std::move(rx2); }
    // The receiver was destroyed in the inner scope above, so the outcome has nowhere to go. The
    // progress is a new one, because the first still has cancel set.
    scanner_thread_body({target_at(dir.path)}, std::make_shared<ScanProgress>(), std::move(tx2), repaint.handle,
                        english());
    // One repaint from each of the two bodies.
    EXPECT_EQ(repaint.count->load(), 2);
}

TEST(DiskList, SendsTheListingAndRepaints) {
    auto [tx, rx] = make_channel<std::vector<DiskInfo>>();
    RepaintCounter repaint;
    disk_list_thread_body(std::move(tx), repaint.handle);
    const auto disks = receive(rx);
    ASSERT_FALSE(disks.empty());
    EXPECT_EQ(disks.front().mount_path, "/");
    EXPECT_EQ(repaint.count->load(), 1);
}

TEST(Repaint, NothingHappensBeforeConnectOrAfterDisconnect) {
    RepaintHandle handle;
    int woken = 0;
    // This request is dropped and not kept for later; were it kept, connecting would bring the
    // count to 2.
    handle.request();
    handle.connect([&] { ++woken; });
    handle.request();
    // Copies share one connection, so disconnecting through the copy silences the first handle
    // too.
    const RepaintHandle copy = handle;
    copy.disconnect();
    handle.request();
    copy.request();
    EXPECT_EQ(woken, 1);
}

TEST(SpawnWorkersDeathTest, ThreadsThatCannotStartEndTheProgram) {
    // The statement runs in a child process, so the switch that makes thread starts fail does not
    // reach the other tests. The text is matched against what the child prints to stderr, and each
    // spawn function has its own.
    EXPECT_DEATH(
        {
            test::fail_thread_spawns(true);
            spawn_scanner({}, std::make_shared<ScanProgress>(), make_channel<ScanOutcome>().first, {}, english());
        },
        "spawn scanner thread");
    EXPECT_DEATH(
        {
            test::fail_thread_spawns(true);
            spawn_folder_rescan({}, make_channel<RescanOutcome>().first, {});
        },
        "spawn folder rescan thread");
    EXPECT_DEATH(
        {
            test::fail_thread_spawns(true);
            spawn_disk_list(make_channel<std::vector<DiskInfo>>().first, {});
        },
        "spawn disk list thread");
}

TEST(SpawnWorkers, ScannerThreadAnswers) {
    const test::TempDir dir;
    dir.write_file("f", "f");
    auto [tx, rx] = make_channel<ScanOutcome>();
    spawn_scanner({target_at(dir.path)}, std::make_shared<ScanProgress>(), std::move(tx), {}, english());
    // The wait ends as soon as the outcome arrives; five minutes only keeps a hanging thread from
    // blocking the run. Waiting also keeps the folder in place until the scan is done with it.
    auto outcome = rx.recv_for(std::chrono::minutes(5));
    // The first check says that a message came in time, the second that the scan in it succeeded.
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(*outcome);
    EXPECT_EQ((*outcome)->size(), 1u);
}

}  // namespace
}  // namespace qf
