// The finder's copies against the shown scan: states by the queue and the removed marks, the
// extra copies handed to the queue after their protection check, the click that keeps a copy,
// "Search again" on a folder gone to the Trash, and the guard before a move.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "cleanup/cleanup_queue.h"
#include "cleanup/queue_changes.h"
#include "core/path_compare.h"
#include "core/root_scan.h"
#include "core/tree_query.h"
#include "dupe_fixtures.h"
#include "dupes/copy_states.h"
#include "dupes/duplicate_guard.h"
#include "dupes/queue_extras.h"
#include "settings/current_language_guard.h"
#include "finder_fixture.h"

namespace qf {
namespace {

namespace fs = std::filesystem;
using test::contents;
using test::write_bytes;
using S = CopyQueueState;
using test::Finder;
using test::write_at;

TEST(CopyStates, TheSearchFindsTheGroupsWithTheOldestShallowestCopyKept) {
    Finder f;
    ASSERT_EQ(f.state.outcome->groups.size(), 2u);  // last.pdf differs in its last byte
    // Two extra photos free more than one extra document.
    EXPECT_EQ(test::group_paths(f.state.outcome->groups[0], f.root), "a/photo.jpg b/photo.jpg+d/link.jpg c/photo.jpg");
    EXPECT_EQ(test::group_paths(f.state.outcome->groups[1], f.root), "a/doc.pdf b/doc.pdf");
    for (const auto& g : f.state.outcome->groups) EXPECT_EQ(g.keep, 0u);
}

TEST(CopyStates, FollowTheQueueAndMarksOfFoldersAbove) {
    Finder f;
    const std::size_t photo = f.group_of("photo.jpg");
    EXPECT_EQ(f.states(photo), (std::vector<S>{S::Available, S::Available, S::Available}));
    f.queue("b");  // a folder above the copy
    EXPECT_EQ(f.states(photo), (std::vector<S>{S::Available, S::Queued, S::Available}));
    // c went to the Trash: its copy is gone although only the folder carries the mark.
    f.scans[0].removed[f.node("c")] = 1;
    f.scans[0].generation += 1;
    EXPECT_EQ(f.states(photo), (std::vector<S>{S::Available, S::Queued, S::Missing}));
    queue_assign(f.scans[0], {});  // the queue alone changed
    EXPECT_EQ(f.states(photo), (std::vector<S>{S::Available, S::Available, S::Missing}));
}

TEST(CopyStates, TheMapFollowsTheScanGenerationNotTheTreeAddress) {
    Finder f;
    refresh_copy_nodes(f.state, &f.scans[0]);
    const auto good = f.state.copy_nodes;
    // A map that no longer fits the tree, stamped with the scan's current generation, stays...
    for (auto& list : f.state.copy_nodes) for (auto& n : list) n = 1;
    refresh_copy_nodes(f.state, &f.scans[0]);
    EXPECT_NE(f.state.copy_nodes, good);
    // ...until the tree is replaced: a new generation maps again, wherever the tree lives.
    f.scans[0].generation += 1;
    refresh_copy_nodes(f.state, &f.scans[0]);
    EXPECT_EQ(f.state.copy_nodes, good);
}

TEST(QueueExtras, QueuesExactlyTheExtraCopiesWithTheirOtherNames) {
    Finder f;
    const QueueBatchEffects effects = f.queue_extras({0, 1});
    EXPECT_EQ(f.queued_paths(), (std::vector<std::string>{"b/photo.jpg", "d/link.jpg", "c/photo.jpg", "b/doc.pdf"}));
    ASSERT_TRUE(effects.notice);
    EXPECT_EQ(*effects.notice, "Queued 3 copies for cleanup. Review & Move to Trash when you're ready.");
    EXPECT_EQ(f.states(f.group_of("photo.jpg")), (std::vector<S>{S::Available, S::Queued, S::Queued}));
    // Everything is queued: a second click queues nothing and says nothing.
    EXPECT_FALSE(f.queue_extras({0, 1}).notice);
}

TEST(QueueExtras, TheKeptChoiceStaysAndProtectedCopiesAreRefusedWithTheQueuesNotice) {
    Finder f;
    const std::size_t doc = f.group_of("doc.pdf");
    f.state.keep_choice[doc] = 1;  // keep b's
    refresh_copy_states(f.state, &f.scans[0]);
    PendingQueueBatch batch;
    batch.items = extra_copies_batch(f.state, f.scans[0], std::vector<std::size_t>{doc});
    ASSERT_EQ(batch.items.size(), 1u);
    EXPECT_EQ(batch.items[0].path, f.root / "a" / "doc.pdf");
    batch.scan_id = 7;
    QueueVerdicts verdicts{{std::string("a protected place")}};
    const QueueBatchEffects effects = queue_checked_batch(f.cleanup, f.scans, 0, batch, verdicts);
    EXPECT_TRUE(f.scans[0].cleanup_queue.empty());
    ASSERT_TRUE(effects.notice);
    EXPECT_NE(effects.notice->find("a protected place"), std::string::npos);
}

TEST(QueueExtras, TheBatchCheckKnowsTheHomeFolder) {
    test::PrivateTrashHome home;
    home.dir.write_file("root/x", "x");
    // Both reached from the folder above them, as a scan of it would reach them.
    const std::vector<QueueBatchItem> items{
        {0, 0, 1, home.home, ScannedItem{home.home, home.dir.path, std::nullopt, "home", true}},
        {0, 1, 2, home.root / "x", ScannedItem{home.root / "x", home.dir.path, std::nullopt, "root/x", false}}};
    const QueueVerdicts v = check_queue_batch(items);
    ASSERT_EQ(v.protection.size(), 2u);
    EXPECT_TRUE(v.protection[0]);
    EXPECT_FALSE(v.protection[1]);
}

TEST(QueueExtras, ABatchArrivingAfterATreeReplacementFindsItsNodesByPath) {
    Finder f;
    refresh_copy_states(f.state, &f.scans[0]);
    PendingQueueBatch batch;
    batch.items = extra_copies_batch(f.state, f.scans[0], std::vector<std::size_t>{f.group_of("doc.pdf")});
    batch.scan_id = 7;
    batch.generation = f.scans[0].generation;
    write_bytes(f.root / "big" / "new.bin", contents(500'000, 9));  // shifts the node indices
    f.rescan();
    queue_checked_batch(f.cleanup, f.scans, 0, batch, check_queue_batch(batch.items));
    EXPECT_EQ(f.queued_paths(), std::vector<std::string>{"b/doc.pdf"});
}

TEST(KeepClick, QueuedCopiesFoldersAndARunningMove) {
    Finder f;
    const std::size_t photo = f.group_of("photo.jpg");
    f.queue("c/photo.jpg");
    f.queue("b");
    refresh_copy_states(f.state, &f.scans[0]);
    // Covered only by its queued folder: refused, nothing changes.
    auto notice = keep_click(f.state, f.cleanup, f.scans, 0, photo, 1);
    EXPECT_EQ(notice.value_or(""), "Its folder is queued for cleanup. Take the folder off the queue to keep this copy.");
    EXPECT_EQ(f.state.keep_choice[photo], 0u);
    // While a move runs the copy may be the one being moved.
    f.cleanup.cleanup_job.emplace();
    notice = keep_click(f.state, f.cleanup, f.scans, 0, photo, 2);
    ASSERT_TRUE(notice);
    EXPECT_NE(notice->find("Wait"), std::string::npos) << *notice;
    EXPECT_EQ(f.state.keep_choice[photo], 0u);
    EXPECT_EQ(f.scans[0].cleanup_queue.size(), 2u);
    f.cleanup.cleanup_job.reset();
    // A queued copy becomes the kept one and leaves the queue, with an undo entry.
    const std::size_t undo = f.cleanup.undo_stack.size();
    EXPECT_FALSE(keep_click(f.state, f.cleanup, f.scans, 0, photo, 2));
    EXPECT_EQ(f.state.keep_choice[photo], 2u);
    EXPECT_EQ(f.queued_paths(), std::vector<std::string>{"b"});
    EXPECT_EQ(f.cleanup.undo_stack.size(), undo + 1);
    // Any other copy simply becomes the kept one.
    EXPECT_FALSE(keep_click(f.state, f.cleanup, f.scans, 0, photo, 0));
    EXPECT_EQ(f.state.keep_choice[photo], 0u);
}

TEST(SearchAgain, AFolderInsideOneMovedToTheTrashIsGone) {
    Finder f;
    f.state.search_root = f.root / "b";
    EXPECT_EQ(search_again_node(f.state, f.scans[0]), f.node("b"));
    f.state.search_root = f.root;
    EXPECT_EQ(search_again_node(f.state, f.scans[0]), 0u);
    f.state.search_root = f.root / "b";
    f.scans[0].removed[f.node("b")] = 1;
    EXPECT_FALSE(search_again_node(f.state, f.scans[0]));
    f.state.search_root = f.root / "nowhere";
    EXPECT_FALSE(search_again_node(f.state, f.scans[0]));
}

TEST(DuplicateGuard, EveryCopyQueuedIsRefusedAtOnce) {
    Finder f;
    f.queue("a/doc.pdf");
    f.queue("b/doc.pdf");
    const DuplicateGuardAnswer answer = duplicate_guard(&f.state, f.scans[0]);
    EXPECT_EQ(answer.refusal.value_or(""), "Every copy of \"doc.pdf\" is queued. Keep at least one of them.");
}

// The extra copies of photo.jpg queued, its kept copy a/photo.jpg changed after the search in
// one way each: only the untouched copy lets the move go; any other difference, down to a
// rewrite with other bytes of the same size and the old modification time put back, refuses it.
TEST(DuplicateGuard, TheWorkerRefusesWhenNoSurvivorIsStillTheFileTheSearchSaw) {
    const auto kept = [](const Finder& f) { return f.root / "a" / "photo.jpg"; };
    // Sets the file's access and modification times back to what `before` recorded.
    const auto put_times_back = [](const fs::path& path, const struct stat& before) {
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    };
    struct Case {
        const char* name;
        std::function<void(Finder&, const struct stat&)> change;
        bool intact;
    };
    const Case cases[] = {
        {"untouched", [](Finder&, const struct stat&) {}, true},
        {"touched: another second",
         [&](Finder& f, const struct stat&) {
             fs::last_write_time(kept(f), fs::last_write_time(kept(f)) + std::chrono::seconds(5));
         },
         false},
        {"touched: another nanosecond of the same second",
         [&](Finder& f, const struct stat& before) {
             struct stat later = before;
             later.st_mtim.tv_nsec = (before.st_mtim.tv_nsec + 1) % 1'000'000'000;
             put_times_back(kept(f), later);
         },
         false},
        {"rewritten in place with other bytes of the same size, its times put back",
         [&](Finder& f, const struct stat& before) {
             std::ofstream(kept(f), std::ios::binary | std::ios::in | std::ios::out) << contents(9'000, 99);
             put_times_back(kept(f), before);
         },
         false},
        {"only its times set again to what they were",
         [&](Finder& f, const struct stat& before) { put_times_back(kept(f), before); },
         false},
        {"replaced by a new file with the same bytes and times",
         [&](Finder& f, const struct stat& before) {
             fs::remove(kept(f));
             write_bytes(kept(f), contents(9'000, 1));
             put_times_back(kept(f), before);
         },
         false},
        {"replaced by a symbolic link to a file of the same size and time",
         [&](Finder& f, const struct stat&) {
             write_at(f.root / "elsewhere.jpg", contents(9'000, 1));
             fs::remove(kept(f));
             fs::create_symlink(f.root / "elsewhere.jpg", kept(f));
         },
         false},
        {"gone", [&](Finder& f, const struct stat&) { fs::remove(kept(f)); }, false},
        {"one byte longer", [&](Finder& f, const struct stat&) { write_at(kept(f), contents(9'001, 1)); }, false},
    };
    const std::string changed = "The copy of \"photo.jpg\" you're keeping changed or is gone. Search for duplicates again before removing the others.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Finder f;
        f.queue_extras({0, 1});
        DuplicateGuardAnswer answer = duplicate_guard(&f.state, f.scans[0]);
        EXPECT_FALSE(answer.refusal);
        ASSERT_TRUE(answer.before_first_move);
        struct stat before {};
        ASSERT_EQ(::lstat(kept(f).c_str(), &before), 0);
        // The change comes a moment after the search: a new change time is a later one.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        c.change(f, before);
        if (c.intact) EXPECT_FALSE(answer.before_first_move());
        else EXPECT_EQ(answer.before_first_move().value_or(""), changed);
    }
}

TEST(DuplicateGuard, NothingToCheckForAnotherScanOrNoQueuedCopy) {
    Finder f;
    EXPECT_FALSE(duplicate_guard(nullptr, f.scans[0]).before_first_move);
    DuplicateGuardAnswer answer = duplicate_guard(&f.state, f.scans[0]);
    EXPECT_FALSE(answer.refusal);
    EXPECT_FALSE(answer.before_first_move);  // nothing queued
    f.queue("a/doc.pdf");
    f.queue("b/doc.pdf");
    f.state.searched_scan_id = 8;
    EXPECT_FALSE(duplicate_guard(&f.state, f.scans[0]).refusal);
}

}  // namespace
}  // namespace qf
