/*
 * Tests moving queued scan items to the Trash and taking the move back, from the review dialog to
 * the undo step. An item is queued, the dialog's risk check answers on its own thread, confirming
 * starts a worker, and polls made once per frame take the worker's answer into the scan, the
 * queue, the undo stack and a notice. The first group feeds made-up outcomes to the code that
 * applies them; the later groups run real workers on a temporary folder and Trash. Everything
 * shares the fixture's state and scans, and a job ends for that state when a poll takes its
 * answer, so a test has to keep polling before it looks at the result.
 */
#include "cleanup/cleanup_job.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>
#include <utility>

#include "cleanup/cleanup_panel.h"
#include "cleanup/cleanup_queue.h"
#include "cleanup/queue_changes.h"
#include "cleanup/trash_worker.h"
#include "cleanup/undo.h"
#include "cleanup_fixture.h"
#include "settings/format.h"
#include "cleanup/confirm_rows.h"
#include "support/fresh_process.h"
#include "support/scoped_mount.h"

namespace qf {
namespace {

namespace fs = std::filesystem;
using test::CleanupFixture;
using test::exists_no_follow;
using test::read_file;

// The dialog's state once its Trash risk check has answered, as the frames would see it.
// `check` is the real check on the fixture's Trash unless one is given.
ConfirmState* hold_checked(CleanupFixture& f, std::optional<std::size_t> current, RiskCheckStarter check = {}) {
    // The default starter captures a copy of the setup rather than the fixture, so the check's
    // thread does not depend on the fixture through this lambda.
    if (!check) {
        check = [setup = f.setup](std::vector<ScannedItem> items) {
            return start_trash_risk_check(std::move(items), setup, {});
        };
    }
    // The first call starts the check and returns at once; a null result means that the dialog has
    // nothing to show, and the loop below is then skipped.
    ConfirmState* shown = hold_confirm_state(f.state, f.scans, current, check, std::chrono::steady_clock::now(),
                                             test::PATIENT_RISK_CHECK);
    // Each round plays one frame: the check's answer is taken in by calling the same function
    // again. 600,000 rounds of at least 1 ms give a slow machine ten minutes or more before the
    // loop gives up, and the state is then returned with its check still set.
    for (int i = 0; shown && shown->check && i < 600'000; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The pointer is taken anew on each round because a call may drop the state and return
        // null, which ends the loop.
        shown = hold_confirm_state(f.state, f.scans, current, check, std::chrono::steady_clock::now(),
                                   test::PATIENT_RISK_CHECK);
    }
    return shown;
}

// A job as the dialog started it, with the worker's answer made up by the test.
CleanupJob job_for(const CleanupFixture& f, std::vector<std::uint32_t> queue, std::vector<std::uint32_t> risky = {}) {
    // No worker and no channel stand behind this job, so it suits apply_trash_outcome but has no
    // answer for a poll to take.
    CleanupJob job;
    job.scan_id = f.scans[0].scan_id;
    job.risky_nodes = std::move(risky);
    // Path and node number are both stored now, from the tree as it is at this moment. A test that
    // replaces the tree afterwards keeps the old numbers in the job, which is what the matching by
    // path needs.
    for (const auto node : queue)
        job.items.push_back(TrashJobItem{*node_path(f.scans[0].tree->nodes, node), "n", node, std::nullopt});
    job.total = job.items.size();
    return job;
}

// Reports item i of the job as moved, with an empty Trash entry. That is enough to apply an
// outcome, but such an item could not really be put back. The index must be below the job's item
// count.
MovedItem moved(const CleanupJob& job, std::size_t i) { return MovedItem{job.items[i].node, job.items[i].path, {}}; }

// Adds up the sizes the first scan's tree recorded, so an expected notice follows the fixture's
// files instead of a fixed number. A folder and something inside it must not both be named, or the
// inner size would count twice.
std::uint64_t sum_sizes(const CleanupFixture& f, std::initializer_list<const char*> names) {
    std::uint64_t total = 0;
    for (const char* name : names) total += f.scans[0].tree->nodes[f.node(name)].size;
    return total;
}

TEST(CleanupOutcome, AllMovedOnTheShownScan) {
    CleanupFixture f;
    const std::vector<std::uint32_t> queue = {f.node("a.txt"), f.node("b.txt"), f.node("c.txt"), f.node("docs"),
                                              f.node("sub")};
    queue_assign(f.scans[0], queue);
    CleanupJob job = job_for(f, queue);
    TrashOutcome outcome;
    for (std::size_t i = 0; i < 5; ++i) outcome.moved.push_back(moved(job, i));
    // The sizes are taken before the outcome is applied, as a frame would have them, because
    // applying it marks the nodes as removed.
    const auto sizes = f.sizes();
    const auto effects = apply_trash_outcome(f.state, f.scans, 0, sizes, job, outcome);
    const std::string size = format_size(sum_sizes(f, {"a.txt", "b.txt", "c.txt", "docs", "sub"}));
    EXPECT_EQ(effects.notice, "Moved 5 items (" + size + ") to the Trash. Empty the Trash to free the space.");
    EXPECT_TRUE(effects.sizes_dirty);
    EXPECT_TRUE(f.scans[0].cleanup_queue.empty());
    // The generation goes up once for the whole outcome, not once for each of the five items.
    EXPECT_EQ(f.scans[0].generation, 1u);
    for (const auto node : queue) EXPECT_EQ(f.scans[0].removed[node], 1);
    // Five items moved together make one undo step, so a single undo brings all of them back.
    ASSERT_EQ(f.state.undo_stack.size(), 1u);
    EXPECT_EQ(std::get<UndoMoved>(f.state.undo_stack[0]).items.size(), 5u);
}

TEST(CleanupOutcome, AnotherScanShownGivesNoSize) {
    CleanupFixture f;
    f.scans.push_back(f.scan(8));
    const std::vector<std::uint32_t> queue = {f.node("a.txt")};
    queue_assign(f.scans[0], queue);
    CleanupJob job = job_for(f, queue);
    // The job belongs to scan 0 while scan 1 is shown, and the sizes passed in are those of scan
    // 1. They say nothing about a.txt, so the notice leaves the size out and the shown sizes need
    // no new calculation.
    const auto effects = apply_trash_outcome(f.state, f.scans, 1, f.sizes(1), job, TrashOutcome{{moved(job, 0)}, {}, {}, std::nullopt});
    EXPECT_EQ(effects.notice, "Moved 1 item to the Trash. Empty the Trash to free the space.");
    EXPECT_FALSE(effects.sizes_dirty);
}

TEST(CleanupOutcome, FailedItemsStayQueuedAndTheirErrorsAreJoined) {
    CleanupFixture f;
    const std::vector<std::uint32_t> queue = {f.node("a.txt"), f.node("b.txt"), f.node("c.txt"), f.node("docs")};
    queue_assign(f.scans[0], queue);
    CleanupJob job = job_for(f, queue);
    // The outcome lists moved items, nodes that failed and error texts, in that order. Items 0 and
    // 2 moved while 1 and 3 failed, so the queue shrinks from four entries to b.txt and docs,
    // still in their old order.
    const TrashOutcome outcome{{moved(job, 0), moved(job, 2)}, {queue[1], queue[3]}, {"b.txt: busy", "docs: denied"}, std::nullopt};
    const auto effects = apply_trash_outcome(f.state, f.scans, 0, f.sizes(), job, outcome);
    EXPECT_EQ(f.scans[0].cleanup_queue.ids(), (std::vector<std::uint32_t>{queue[1], queue[3]}));
    ASSERT_TRUE(effects.notice);
    // Both errors end up in one sentence, separated by a semicolon, behind the part about what did
    // move.
    EXPECT_TRUE(effects.notice->ends_with(" Couldn't move to the Trash: b.txt: busy; docs: denied")) << *effects.notice;
}

TEST(CleanupOutcome, ARiskyItemThatStayedIsReportedAsStayed) {
    CleanupFixture f;
    const std::vector<std::uint32_t> queue = {f.node("a.txt"), f.node("b.txt"), f.node("c.txt")};
    queue_assign(f.scans[0], queue);
    // Node 2 is listed as risky in the job itself, as if the user had acknowledged it. That is
    // what turns its failure into the softer wording about staying where it was.
    CleanupJob job = job_for(f, queue, {queue[2]});
    const TrashOutcome outcome{{moved(job, 0), moved(job, 1)}, {queue[2]}, {"c.txt: no usable Trash"}, std::nullopt};
    const auto effects = apply_trash_outcome(f.state, f.scans, 0, f.sizes(), job, outcome);
    // The size in brackets covers only the item that stayed, so it is worked out from c.txt alone;
    // the two that moved have a bracket of their own.
    const std::string size = format_size(sum_sizes(f, {"c.txt"}));
    ASSERT_TRUE(effects.notice);
    EXPECT_NE(effects.notice->find("Moved 2 items ("), std::string::npos) << *effects.notice;
    EXPECT_NE(effects.notice->find("1 item (" + size + ") had no usable Trash and stayed where it was"),
              std::string::npos)
        << *effects.notice;
    EXPECT_EQ(f.scans[0].cleanup_queue.ids(), std::vector<std::uint32_t>{queue[2]});
}

TEST(CleanupOutcome, ARescannedTreeIsMatchedByPathForMovedFailedAndStaleItems) {
    CleanupFixture f;
    const std::vector<std::uint32_t> queue = {f.node("a.txt"), f.node("b.txt"), f.node("sub/deep/z.txt")};
    // The job is made before the rescan and so holds the old tree's node numbers. After it, only
    // the paths still connect the job with the scan.
    CleanupJob job = job_for(f, queue);
    // While the move ran, the folder was rescanned: new files shift every index, and
    // sub/ is gone from the new tree; the queue was carried over by path.
    f.dir.write_file("root/aaa-big.bin", std::string(100000, 'x'));
    f.dir.write_file("root/0/1.txt", "1");
    fs::remove_all(f.root / "sub");
    // The new scan takes the same id, 7, so it counts as the scan the job came from although its
    // tree is a different one.
    f.scans[0] = f.scan(7);
    const auto new_b = f.node("b.txt");
    queue_assign(f.scans[0], {new_b});
    // The failed node is given by its old number, queue[1]. Using that number directly in the new
    // tree could hit another file, so it first has to be turned into a path and looked up again.
    const TrashOutcome outcome{{moved(job, 0), moved(job, 2)}, {queue[1]}, {"b.txt: busy"}, std::nullopt};
    const auto effects = apply_trash_outcome(f.state, f.scans, 0, f.sizes(), job, outcome);

    EXPECT_EQ(f.scans[0].removed[f.node("a.txt")], 1);
    EXPECT_EQ(f.scans[0].cleanup_queue.ids(), std::vector<std::uint32_t>{new_b});  // the failed one stays
    const auto& entry = std::get<UndoMoved>(f.state.undo_stack.back());
    ASSERT_EQ(entry.items.size(), 2u);  // the stale one can still be put back
    // The undo step holds the new tree's number for a.txt, not the one the job was started with,
    // so that undoing clears the mark on the right node.
    EXPECT_EQ(entry.items[0].node, f.node("a.txt"));
    ASSERT_TRUE(effects.notice);
    EXPECT_NE(effects.notice->find("1 item moved after the scan changed"), std::string::npos) << *effects.notice;
}

TEST(CleanupOutcome, AClosedScanStillGetsItsUndoStepAndANotice) {
    CleanupFixture f;
    const std::vector<std::uint32_t> queue = {f.node("a.txt"), f.node("b.txt")};
    CleanupJob job = job_for(f, queue);
    f.scans.clear();
    // With the scan closed there is no queue to keep the failed items in, so the notice is all
    // that is left of them. Nothing moved, so no undo step is added either: one would have nothing
    // to put back.
    auto effects = apply_trash_outcome(f.state, f.scans, std::nullopt, {}, job, TrashOutcome{{}, queue, {"x"}, std::nullopt});
    EXPECT_EQ(effects.notice, "Moved 0 items to the Trash. Couldn't move to the Trash: x");
    EXPECT_TRUE(f.state.undo_stack.empty());
    effects = apply_trash_outcome(f.state, f.scans, std::nullopt, {}, job, TrashOutcome{{moved(job, 0)}, {}, {}, std::nullopt});
    // No scan means no size to give, and this shorter notice also goes without the hint about
    // emptying the Trash.
    EXPECT_EQ(effects.notice, "Moved 1 item to the Trash.");
    EXPECT_EQ(f.state.undo_stack.size(), 1u);
}

TEST(CleanupOutcome, AWorkerThatEndsSilentlyChangesNothing) {
    CleanupFixture f;
    queue_assign(f.scans[0], {f.node("a.txt")});
    CleanupJob job = job_for(f, f.scans[0].cleanup_queue.ids());
    {
        // The sender dies at the end of this block without sending anything, which is how a worker
        // that ends without an answer looks from the receiving side. The receiver lives on in the
        // job.
        auto [sender, receiver] = make_channel<TrashOutcome>();
        job.results = std::move(receiver);
    }
    f.state.cleanup_job = std::move(job);
    const auto effects = poll_cleanup_job(f.state, f.scans, 0, f.sizes());
    EXPECT_EQ(effects.notice, "Couldn't move to the Trash: the Trash operation stopped unexpectedly");
    // The job has to be cleared even though no outcome came; while it is set, queue edits and
    // further moves are refused.
    EXPECT_FALSE(f.state.cleanup_job);
    EXPECT_EQ(f.scans[0].cleanup_queue.size(), 1u);
    EXPECT_TRUE(f.state.undo_stack.empty());
}

TEST(ConfirmDialog, StateIsKeptPerScanAndQueueAndDroppedWhenEitherGoes) {
    CleanupFixture f;
    f.scans.push_back(f.scan(8));
    queue_assign(f.scans[0], {f.node("a.txt"), f.node("b.txt")});
    f.state.confirm_open = true;
    // The pointer leads into the fixture's state. The calls further down replace or drop that
    // state, so each of them is followed by a fresh pointer.
    ConfirmState* shown = hold_checked(f, 0);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->risky.empty());
    shown->acknowledged = true;
    // The same scan and the same queue give the same state back, so the tick the user made
    // survives from one frame to the next.
    EXPECT_TRUE(hold_checked(f, 0)->acknowledged);  // kept

    // Removing one row changes the queue: made afresh, acknowledgement cleared.
    (void)apply_confirm_answer(f.state, f.scans, 0, ConfirmAnswer{0, false}, false, {});
    ConfirmState* again = hold_checked(f, 0);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->acknowledged);
    // The snapshot is what a later frame compares with the live queue to see that the state still
    // belongs to it.
    EXPECT_EQ(again->queue_snapshot, f.scans[0].cleanup_queue.ids());

    // The shown scan changes: the state of the other scan is not carried over.
    queue_assign(f.scans[1], {f.node("c.txt", 1)});
    // Scan 1 has a queue of its own, yet the dialog does not move over to it: it closes, and the
    // state of scan 0 is dropped. Otherwise the user could confirm a list they never opened.
    EXPECT_FALSE(hold_checked(f, 1));
    EXPECT_FALSE(f.state.confirm_state);
    EXPECT_FALSE(f.state.confirm_open);

    // Removing the last row closes the dialog in the same frame.
    f.state.confirm_open = true;
    // Only b.txt is left in scan 0's queue by now, so the removal that follows empties it.
    ASSERT_TRUE(hold_checked(f, 0));
    (void)apply_confirm_answer(f.state, f.scans, 0, ConfirmAnswer{0, false}, false, {});
    EXPECT_FALSE(f.state.confirm_open);
    EXPECT_FALSE(hold_checked(f, 0));
}

TEST(ConfirmDialog, TheRiskCheckRunsBesideTheDialogAndUnansweredItemsStayRisky) {
    CleanupFixture f;
    queue_assign(f.scans[0], {f.node("a.txt"), f.node("b.txt"), f.node("c.txt")});
    f.state.confirm_open = true;
    // a.txt is on a file system without a Trash; b.txt's file system hangs until released.
    auto release = std::make_shared<std::promise<void>>();
    // A shared future can be copied into the probe, so the check's thread waits on its own copy
    // instead of a reference to this test's stack.
    std::shared_future<void> released = release->get_future().share();
    auto calls = std::make_shared<std::atomic<int>>(0);
    const fs::path a = f.root / "a.txt", b = f.root / "b.txt";
    // Captured by value throughout: the thread may still be inside the probe when the test no
    // longer waits for it, and the call counter is shared for the same reason.
    const RiskProbe probe = [=](const ScannedItem& item) {
        calls->fetch_add(1);
        RiskCheckAnswer answer;
        if (item.path == a) answer.reason = "no Trash here";
        // This blocks the checking thread itself. The items are asked one after another, so c.txt
        // is not reached while b.txt hangs.
        if (item.path == b) released.wait();
        return answer;
    };
    const RiskCheckStarter check = [probe](std::vector<ScannedItem> items) {
        return start_trash_risk_check_with(std::move(items), probe, {});
    };
    const auto t0 = std::chrono::steady_clock::now();
    // The limit is never waited out. Each call is handed its own idea of the present, so passing
    // t0 stands for no time gone and t0 + limit for all three seconds gone.
    const auto limit = std::chrono::milliseconds(3000);
    ConfirmState* shown = hold_confirm_state(f.state, f.scans, 0, check, t0, limit);
    ASSERT_TRUE(shown);  // at once, with the check still running
    EXPECT_TRUE(shown->check);
    // Confirming before the answers arrive starts nothing.
    (void)apply_confirm_answer(f.state, f.scans, 0, ConfirmAnswer{std::nullopt, true}, false,
                               CleanupStart{f.setup, {}, {}});
    EXPECT_FALSE(f.state.cleanup_job);
    // An early confirmation leaves the dialog open, so the user can confirm again once the check
    // has answered.
    EXPECT_TRUE(f.state.confirm_open);
    // a.txt's answer arrives; the hung one does not.
    for (int i = 0; i < 20'000 && (shown->risky.empty()); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        shown = hold_confirm_state(f.state, f.scans, 0, check, t0, limit);
    }
    // Answers are taken in one at a time: a.txt already shows as risky although the check is still
    // running for the other two.
    ASSERT_EQ(shown->risky.size(), 1u);
    EXPECT_EQ(shown->risky[0].node, f.node("a.txt"));
    EXPECT_TRUE(shown->check);
    // Past the limit: b.txt and c.txt (never asked, the thread hangs on b) are risky too, in queue order.
    shown = hold_confirm_state(f.state, f.scans, 0, check, t0 + limit, limit);
    EXPECT_FALSE(shown->check);
    // The three entries are a.txt with the probe's reason, then b.txt and c.txt, which had no
    // answer in time. An item without an answer counts as risky, never as harmless.
    ASSERT_EQ(shown->risky.size(), 3u);
    EXPECT_EQ(shown->risky[1].node, f.node("b.txt"));
    EXPECT_NE(shown->risky[1].reason.find("didn't answer"), std::string::npos);

    // Removing a risky row drops its risk and asks the file systems nothing again.
    shown->acknowledged = true;
    (void)apply_confirm_answer(f.state, f.scans, 0, ConfirmAnswer{0, false}, false, {});
    shown = hold_confirm_state(f.state, f.scans, 0, check, t0 + limit, limit);
    ASSERT_TRUE(shown);
    // Three risks less the removed a.txt leave b.txt and c.txt. They are carried over to the new
    // state, which is why no check is running afterwards.
    EXPECT_EQ(shown->risky.size(), 2u);
    EXPECT_EQ(shown->risky[0].node, f.node("b.txt"));
    // The acknowledgement was given for a list of three, so it does not hold for the list of two.
    EXPECT_FALSE(shown->acknowledged);
    EXPECT_FALSE(shown->check);
    release->set_value();
    // Gives the released thread time to go on to c.txt if it were going to; the count below would
    // then be 3 instead of 2.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls->load(), 2) << "the released check finds nobody waiting and asks no more";
    // Risky items wait for the acknowledgement.
    (void)apply_confirm_answer(f.state, f.scans, 0, ConfirmAnswer{std::nullopt, true}, false,
                               CleanupStart{f.setup, {}, {}});
    EXPECT_FALSE(f.state.cleanup_job);
}

TEST(ConfirmDialog, APutBackInFlightRefusesEveryQueueEditAndEveryMove) {
    CleanupFixture f;
    queue_assign(f.scans[0], {f.node("a.txt")});
    // The sender stays alive until the end of the test, so the put-back counts as still running
    // and not as ended without an answer.
    auto [sender, receiver] = make_channel<PutBackOutcome>();
    f.state.put_back_job = PutBackJob{std::move(receiver), f.scans[0].scan_id, nullptr};
    const auto refused = queue_for_cleanup(f.state, f.scans, 0, f.node("b.txt"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().notice, "Wait until the move to the Trash has finished.");
    // These two edits return nothing to check, so the refusal shows in the queue, which still
    // holds its one entry afterwards.
    unqueue_at(f.state, f.scans, 0, 0);
    clear_cleanup_queue(f.state, f.scans, 0);
    EXPECT_EQ(f.scans[0].cleanup_queue.size(), 1u);
    EXPECT_EQ(undo_last(f.state, f.scans, {}).notice, "Wait until the move to the Trash has finished.");
    f.state.confirm_open = true;
    // Even with the open flag set, no dialog state is given out while something is being put back.
    EXPECT_FALSE(hold_checked(f, 0));
    // Called directly, past the dialog, to show that starting a move checks for a running put-back
    // by itself.
    const auto effects = start_cleanup_move(f.state, f.scans, 0, {}, {}, CleanupStart{f.setup, {}, {}});
    EXPECT_EQ(effects.notice, "Wait until the move to the Trash has finished.");
    EXPECT_FALSE(f.state.cleanup_job);
    EXPECT_TRUE(exists_no_follow(f.root / "a.txt"));
}

TEST(ConfirmDialog, TheDuplicateGuardRefusesTheStart) {
    CleanupFixture f;
    queue_assign(f.scans[0], {f.node("a.txt")});
    f.state.confirm_open = true;
    ASSERT_TRUE(hold_checked(f, 0));
    // The guard is asked when the move is about to start. A text in its answer refuses the start
    // and becomes the notice; here it refuses whatever scan it is given.
    CleanupStart start{f.setup, {}, [](const ScanRecord&) {
                          return DuplicateGuardAnswer{std::string("every copy queued"), {}};
                      }};
    const auto effects = apply_confirm_answer(f.state, f.scans, 0, ConfirmAnswer{std::nullopt, true}, false, start);
    EXPECT_EQ(effects.notice, "every copy queued");
    EXPECT_FALSE(f.state.cleanup_job);
    // The dialog closes on this refusal, but the queue keeps its entry, so the user can change it
    // and open the dialog again.
    EXPECT_FALSE(f.state.confirm_open);
    EXPECT_EQ(f.scans[0].cleanup_queue.size(), 1u);
    EXPECT_TRUE(exists_no_follow(f.root / "a.txt"));
}

// Runs the frame loop's polls until the move and the put-back are over.
void poll_until_idle(CleanupFixture& f, std::vector<CleanupEffects>& seen) {
    // Allows 60,000 frames of at least 1 ms, a minute or more. The loop stops as soon as neither
    // job is set, and does nothing if none was started.
    for (int frame = 0; frame < 60'000 && (f.state.cleanup_job || f.state.put_back_job); ++frame) {
        // Sizes are worked out anew on each frame because applying an outcome changes them, and
        // they are left empty when no scan is open.
        auto sizes = f.scans.empty() ? std::vector<std::uint64_t>{} : f.sizes();
        // Both jobs are polled on every frame, the move first. Only effects with a notice are
        // kept, so one entry in the list means that the user was told exactly one thing.
        for (auto effects : {poll_cleanup_job(f.state, f.scans, 0, sizes), poll_put_back_job(f.state, f.scans, 0)}) {
            if (effects.notice) seen.push_back(std::move(effects));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A failed assertion here returns from this helper only; the calling test goes on, and its own
    // checks on the collected notices then fail as well.
    ASSERT_FALSE(f.state.cleanup_job || f.state.put_back_job) << "the worker never answered";
}

TEST(CleanupRoundTrip, MoveThenUndoPutsEverythingBackExactly) {
    CleanupFixture f;
    fs::create_symlink("x.txt", f.root / "docs/link");  // links are no tree nodes; it travels with its folder
    const std::vector<std::string> names = {"a.txt", "docs", "b.txt"};
    for (const auto& name : names) ASSERT_TRUE(queue_for_cleanup(f.state, f.scans, 0, f.node(name)));
    // Kept to show later that the very same file came back: a copy written afresh would carry a
    // new time.
    const auto before_a = fs::last_write_time(f.root / "a.txt");
    f.state.confirm_open = true;
    ASSERT_TRUE(hold_checked(f, 0));
    auto effects = apply_confirm_answer(f.state, f.scans, 0, ConfirmAnswer{std::nullopt, true}, false,
                                        CleanupStart{f.setup, {}, {}});
    ASSERT_TRUE(f.state.cleanup_job);
    EXPECT_EQ(f.state.cleanup_job->total, 3u);
    // No poll has run since the start, so the job still counts as running here, however quickly
    // the worker got through the three items.
    EXPECT_EQ(queue_for_cleanup(f.state, f.scans, 0, f.node("c.txt")).error().kind, QueueRefusalKind::MoveRunning);
    std::vector<CleanupEffects> seen;
    poll_until_idle(f, seen);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].notice->starts_with("Moved 3 items (")) << *seen[0].notice;
    for (const auto& name : names) EXPECT_FALSE(exists_no_follow(f.root / name)) << name;

    // Another tool trashes something else under one of the same paths meanwhile.
    f.dir.write_file("root/a.txt", "a newer file");
    // The Trash now holds two items that came from the same path. The undo step therefore has to
    // find its own by the entry noted when it was moved; searching by original path could bring
    // back the newer file.
    ASSERT_TRUE(trash_move(f.root / "a.txt", f.setup));

    effects = undo_last(f.state, f.scans, {});
    ASSERT_TRUE(f.state.put_back_job);
    seen.clear();
    poll_until_idle(f, seen);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].notice, "Put back from the Trash.");
    EXPECT_EQ(seen[0].refresh_scan_id, 7u);
    EXPECT_EQ(seen[0].refresh_paths.size(), 3u);
    EXPECT_EQ(read_file(f.root / "a.txt"), "content of a.txt");  // ours, not the newer one
    EXPECT_EQ(fs::last_write_time(f.root / "a.txt"), before_a);
    EXPECT_EQ(read_file(f.root / "docs/y.txt"), "content of docs/y.txt");
    EXPECT_EQ(fs::read_symlink(f.root / "docs/link"), "x.txt");
    EXPECT_EQ(trash_list(f.setup)->size(), 1u);  // only the other tool's entry is left
    // Each of the three queue_for_cleanup calls left a step of its own. The move added a fourth,
    // which the undo used up.
    EXPECT_EQ(f.state.undo_stack.size(), 3u);  // the three queue additions remain
}

TEST(CleanupRoundTrip, PutBackOntoAnOccupiedPathKeepsTheStepForLater) {
    CleanupFixture f;
    ASSERT_TRUE(queue_for_cleanup(f.state, f.scans, 0, f.node("a.txt")));
    ASSERT_TRUE(queue_for_cleanup(f.state, f.scans, 0, f.node("b.txt")));
    CleanupStart start{f.setup, {}, {}};
    (void)start_cleanup_move(f.state, f.scans, 0, {}, identities_of_queue(f.scans[0]), start);
    std::vector<CleanupEffects> seen;
    poll_until_idle(f, seen);
    f.dir.write_file("root/b.txt", "occupied");

    (void)undo_last(f.state, f.scans, {});
    seen.clear();
    poll_until_idle(f, seen);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].notice, "Couldn't put back: " + (f.root / "b.txt").string() +
                                  ": something else already exists at its original location");
    EXPECT_EQ(read_file(f.root / "b.txt"), "occupied");
    EXPECT_EQ(read_file(f.root / "a.txt"), "content of a.txt");
    const auto& retry = std::get<UndoMoved>(f.state.undo_stack.back());
    // The failed undo is split by item: a.txt is back and out of the step, and b.txt alone stays
    // in it. A second undo therefore does not touch a.txt again.
    ASSERT_EQ(retry.items.size(), 1u);
    EXPECT_EQ(retry.items[0].path, f.root / "b.txt");

    // With the path free again, the same undo step works without any further preparation.
    fs::remove(f.root / "b.txt");
    (void)undo_last(f.state, f.scans, {});
    seen.clear();
    poll_until_idle(f, seen);
    EXPECT_EQ(read_file(f.root / "b.txt"), "content of b.txt");
}

// A move held up by one item (here its third, kept waiting at the step after its info file):
// what it moved before is marked removed, off the queue and on the undo stack at once; after
// a while the panel names the item it waits for; Ctrl+Z puts back what was moved while the
// move goes on; the held item, once it moves, opens an undo entry of its own.
TEST(CleanupRoundTrip, AMoveHeldUpByOneItemPutsBackWhatItMovedAndNamesTheItemItWaitsFor) {
    CleanupFixture f;
    const std::vector<std::string> names = {"a.txt", "b.txt", "c.txt"};
    for (const auto& name : names) ASSERT_TRUE(queue_for_cleanup(f.state, f.scans, 0, f.node(name)));
    // The three queue additions made three undo steps. This count is the base for telling later
    // whether the move's own step is on the stack.
    const std::size_t queue_edits = f.state.undo_stack.size();
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<int> infos = 0;
    test::on_trash_step = [&](TrashStep step) {
        // The counter goes up for each info file written. Items one and two pass with counts 1 and
        // 2, and the third blocks the worker after its info file exists but before the step is
        // over.
        if (step == TrashStep::InfoWritten && ++infos == 3) released.wait();
    };
    struct Release {
        std::promise<void>& release;
        bool done = false;
        void now() {
            // A promise can be set only once and throws the second time. The flag lets the
            // destructor call this again after the test has already released the worker.
            if (!std::exchange(done, true)) release.set_value();
        }
        // Runs on every way out, including a failed assertion, so the worker is not left blocked.
        // It is declared after the promise and the counter and therefore destroyed before them,
        // while the hook's references to them are still valid.
        ~Release() {
            now();
            test::on_trash_step = {};
        }
    } let_go{release};
    (void)start_cleanup_move(f.state, f.scans, 0, {}, identities_of_queue(f.scans[0]), CleanupStart{f.setup, {}, {}});
    ASSERT_TRUE(f.state.cleanup_job);

    // The first two are taken in while the move still runs.
    const auto moved_entry = [&]() -> const UndoMoved* {
        // The top of the stack is either a move or a queue edit; the latter gives null. The
        // pointer leads into the stack, so it is fetched again for each use instead of being kept
        // over a poll or an undo.
        return f.state.undo_stack.empty() ? nullptr : std::get_if<UndoMoved>(&f.state.undo_stack.back());
    };
    // Waits until both finished items are in one undo step. They may arrive in one poll or in two,
    // so the loop checks the size of the step and not merely its presence.
    for (int frame = 0; frame < 30'000 && !(moved_entry() && moved_entry()->items.size() == 2); ++frame) {
        const auto effects = poll_cleanup_job(f.state, f.scans, 0, f.sizes());
        EXPECT_FALSE(effects.notice) << "no notice before the move ends";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(moved_entry() && moved_entry()->items.size() == 2) << "the moved items never reached the undo stack";
    ASSERT_TRUE(f.state.cleanup_job);
    EXPECT_FALSE(exists_no_follow(f.root / "a.txt"));
    EXPECT_FALSE(exists_no_follow(f.root / "b.txt"));
    EXPECT_EQ(f.scans[0].removed[f.node("a.txt")], 1);
    // The queue shrinks while the move runs: the entries that are done are gone, and the one being
    // waited for is still there.
    EXPECT_EQ(f.scans[0].cleanup_queue.ids(), std::vector<std::uint32_t>{f.node("c.txt")});

    // The panel: the moving line at once; the held item named only after a while.
    const auto at = std::chrono::steady_clock::now();
    auto facts = cleanup_panel_facts(f.state, f.scans, 0, false, at);
    EXPECT_FALSE(facts.waiting_for);
    EXPECT_EQ(facts.put_back_count, 2u);
    // The time is passed in, so the wait for the held item counts as long enough without any
    // sleeping. At the plain time above, the same facts name nobody.
    facts = cleanup_panel_facts(f.state, f.scans, 0, false, at + MOVE_WAIT_NAMED_AFTER);
    EXPECT_EQ(facts.waiting_for.value_or(""), "c.txt");

    // Ctrl+Z: the two come back while the move still waits.
    const CleanupEffects undone = undo_last(f.state, f.scans, {});
    EXPECT_FALSE(undone.notice);
    ASSERT_TRUE(f.state.put_back_job);
    std::optional<CleanupEffects> put;
    for (int frame = 0; frame < 30'000 && f.state.put_back_job; ++frame) {
        // Only the put-back is polled here. The move is still blocked, and its job has to remain
        // set for the checks after this loop.
        auto effects = poll_put_back_job(f.state, f.scans, 0);
        if (effects.notice) put = std::move(effects);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(put);
    EXPECT_EQ(put->notice, "Put back from the Trash.");
    EXPECT_EQ(put->refresh_paths, (std::vector<fs::path>{f.root / "a.txt", f.root / "b.txt"}));
    EXPECT_EQ(read_file(f.root / "a.txt"), "content of a.txt");
    EXPECT_EQ(read_file(f.root / "b.txt"), "content of b.txt");
    ASSERT_TRUE(f.state.cleanup_job) << "the move still waits for c.txt";
    // The step with the two moved items is used up, which leaves just the three queue edits on the
    // stack.
    EXPECT_EQ(f.state.undo_stack.size(), queue_edits);
    // Nothing older can be taken back while the move runs.
    EXPECT_EQ(undo_last(f.state, f.scans, {}).notice, "Wait until the move to the Trash has finished.");
    EXPECT_EQ(f.state.undo_stack.size(), queue_edits);

    // The held item moves: it has an undo entry of its own, and the notice counts what stays
    // in the Trash.
    let_go.now();
    std::vector<CleanupEffects> seen;
    poll_until_idle(f, seen);
    ASSERT_EQ(seen.size(), 1u);
    // Three items were moved in all, but two were put back before the end. The notice counts only
    // c.txt, the one that is in the Trash now.
    EXPECT_EQ(seen[0].notice, "Moved 1 item (" + format_size(sum_sizes(f, {"c.txt"})) +
                                  ") to the Trash. Empty the Trash to free the space.");
    EXPECT_FALSE(exists_no_follow(f.root / "c.txt"));
    ASSERT_TRUE(moved_entry());
    ASSERT_EQ(moved_entry()->items.size(), 1u);
    EXPECT_EQ(moved_entry()->items[0].path, f.root / "c.txt");
    // The held item does not join the earlier step, which is gone, but opens a new one: three
    // queue edits plus one move.
    EXPECT_EQ(f.state.undo_stack.size(), queue_edits + 1);
    EXPECT_TRUE(f.scans[0].cleanup_queue.empty());
}

TEST(CleanupRoundTrip, APutBackWhoseTrashRecordWasRewrittenSaysSoAndStaysUndoable) {
    CleanupFixture f;
    ASSERT_TRUE(queue_for_cleanup(f.state, f.scans, 0, f.node("a.txt")));
    (void)start_cleanup_move(f.state, f.scans, 0, {}, identities_of_queue(f.scans[0]), CleanupStart{f.setup, {}, {}});
    std::vector<CleanupEffects> seen;
    poll_until_idle(f, seen);
    const auto& moved = std::get<UndoMoved>(f.state.undo_stack.back());
    ASSERT_EQ(moved.items.size(), 1u);
    // A copy, because the undo below takes the step off the stack and the reference above would no
    // longer be valid.
    const TrashEntry entry = moved.items[0].entry;
    // Someone rewrote where the record says the item came from.
    std::ofstream(entry.trash_dir / "info" / (entry.name + ".trashinfo"), std::ios::trunc)
        << "[Trash Info]\nPath=" << (f.dir.path / "elsewhere/a.txt").string() << "\nDeletionDate=2024-05-01T10:00:00\n";

    (void)undo_last(f.state, f.scans, {});
    seen.clear();
    poll_until_idle(f, seen);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].notice, "Couldn't put back: " + (f.root / "a.txt").string() +
                                  ": its Trash record was changed, so it was left in the Trash");
    EXPECT_TRUE(exists_no_follow(entry.trash_dir / "files" / entry.name));
    // The rewritten path must not be followed either: the item goes neither to its old place nor
    // to the one the record now names, and the step stays for another try.
    EXPECT_FALSE(exists_no_follow(f.dir.path / "elsewhere/a.txt"));
    EXPECT_TRUE(std::holds_alternative<UndoMoved>(f.state.undo_stack.back()));
}

TEST(CleanupRoundTrip, ClosingWaitsBrieflyForTheRunningMove) {
    CleanupFixture f;
    ASSERT_TRUE(queue_for_cleanup(f.state, f.scans, 0, f.node("docs")));
    (void)start_cleanup_move(f.state, f.scans, 0, {}, identities_of_queue(f.scans[0]), CleanupStart{f.setup, {}, {}});
    // The wait has an upper limit of 30 seconds, so closing cannot hang on a stuck worker. It
    // returns earlier when the move is done.
    finish_cleanup_on_exit(f.state, std::chrono::seconds(30));
    // Whatever the worker got to, nothing is half moved.
    const bool in_place = exists_no_follow(f.root / "docs");
    // Both sides must agree: the folder is in place and the Trash is empty, or it is gone and the
    // Trash has an entry. A folder in both places or in neither fails the test.
    EXPECT_EQ(in_place, trash_list(f.setup)->empty());
}

// The scenario needs a mount namespace of its own, so that the read-only file system it mounts
// is seen by nobody else. It runs in a fresh process of this executable that leaves the shared
// namespace before it starts any thread: a namespace left later would not be the one of the
// threads already running (a scan's worker pool), and a bare fork of this multi-threaded process
// could leave the workers the scenario starts waiting for ever on a lock held at the fork.
constexpr int NOT_ALLOWED = 77;  // the machine does not allow it

// Returns NOT_ALLOWED when the mounts cannot be made and 0 otherwise. The function returns a
// value, so it can use only the EXPECT checks, which go on after a failure; hence the tests for
// null and empty before results are used.
int no_trash_scenario(CleanupFixture& f) {
    const fs::path other = f.dir.make_dir("other");
    if (::mount("tmpfs", other.c_str(), "tmpfs", 0, "mode=755") != 0) return NOT_ALLOWED;
    fs::create_directories(other / "cache");
    std::ofstream(other / "cache/blob.bin") << "blob";
    // Mounted writable first and made read-only afterwards, because the file to be kept has to be
    // written in between.
    if (::mount(nullptr, other.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        ::umount2(other.c_str(), MNT_DETACH);
        return NOT_ALLOWED;
    }
    // The fixture is pointed at the mounted folder and scanned again, so that node lookups and
    // paths below refer to it and not to the usual files.
    f.root = other;
    f.scans[0] = f.scan(7);

    EXPECT_TRUE(queue_for_cleanup(f.state, f.scans, 0, f.node("cache")));
    f.state.confirm_open = true;
    const ConfirmState* shown = hold_checked(f, 0);
    EXPECT_TRUE(shown && shown->risky.size() == 1u);
    if (shown && !shown->risky.empty()) {
        EXPECT_EQ(shown->risky[0].node, f.node("cache"));
        EXPECT_EQ(shown->risky[0].reason,
                  "no Trash can be used or made on this drive (read-only or not permitted), so it stays where it is");
    }
    // The primary button waits for the acknowledgement.
    (void)apply_confirm_answer(f.state, f.scans, 0, ConfirmAnswer{std::nullopt, true}, false,
                               CleanupStart{f.setup, {}, {}});
    EXPECT_FALSE(f.state.cleanup_job);
    // The one thing that changes between the two confirmations, so it alone decides that the
    // second one starts the move.
    f.state.confirm_state->acknowledged = true;
    (void)apply_confirm_answer(f.state, f.scans, 0, ConfirmAnswer{std::nullopt, true}, false,
                               CleanupStart{f.setup, {}, {}});
    std::vector<CleanupEffects> seen;
    poll_until_idle(f, seen);
    EXPECT_EQ(seen.size(), 1u);
    if (!seen.empty()) {
        // Nothing moved, and the notice starts with the item that stayed instead of saying that 0
        // items were moved.
        EXPECT_TRUE(seen[0].notice->starts_with("1 item (")) << *seen[0].notice;
        EXPECT_NE(seen[0].notice->find("had no usable Trash and stayed where it was"), std::string::npos);
    }
    EXPECT_EQ(read_file(other / "cache/blob.bin"), "blob");
    // An item that stayed remains queued, just as any other failed one does.
    EXPECT_EQ(f.scans[0].cleanup_queue.ids(), std::vector<std::uint32_t>{f.node("cache")});
    // Gone again, so that the temporary folder below it can be removed.
    ::umount2(other.c_str(), MNT_DETACH);
    return 0;
}

TEST(CleanupRoundTrip, AnItemNoTrashCanTakeIsNamedBeforehandAndStaysWhereItIs) {
    // The test runs twice: here it starts itself again and judges the exit status, and in the new
    // process it skips this block and does the work. Status 77 becomes a skip, and anything else
    // but 0 is a failure.
    if (!test::in_fresh_process()) {
        const int status = test::rerun_in_fresh_process();
        if (status == NOT_ALLOWED)
            GTEST_SKIP() << "this machine allows no private mount namespace with a read-only file system";
        EXPECT_EQ(status, 0) << "see the fresh process's failures above";
        return;
    }
    // A new namespace alone is not enough: where the mounts are shared, a mount made here would
    // still spread to the old one. Marking the whole tree private, from the root down, stops that.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        std::exit(NOT_ALLOWED);
    int status = 0;
    {
        // The block ends the fixture's life before the exit below. std::exit does not destroy
        // local objects, so the temporary folder would otherwise be left behind.
        CleanupFixture f;
        status = no_trash_scenario(f);
    }
    if (status == NOT_ALLOWED) std::exit(NOT_ALLOWED);
}

// Compares device numbers, which differ between a mounted file system and the folder around it. If
// either path cannot be read the answer is false, so a mount point that has vanished fails the
// check too.
bool on_its_own_file_system(const fs::path& folder, const fs::path& above) {
    struct stat a {}, b {};
    return ::stat(folder.c_str(), &a) == 0 && ::stat(above.c_str(), &b) == 0 && a.st_dev != b.st_dev;
}

TEST(CleanupRoundTrip, AFolderHoldingAMountedFileSystemIsRefusedAndTheMountStaysWhereItWas) {
    CleanupFixture f;
    // Mounted before the scan (the scan steps over it and records it) and after it (only the
    // mount table knows).
    auto early = test::ScopedMount::tmpfs(f.root / "sub/deep/mnt");
    if (!early.mounted) GTEST_SKIP() << "cannot mount here: " << early.error;
    f.dir.write_file("root/sub/deep/mnt/precious.txt", "precious");
    // Scanned again so that the tree records the first mount. The second mount comes after this
    // line and is not in the tree.
    f.scans[0] = f.scan(7);
    auto late = test::ScopedMount::tmpfs(f.root / "docs/mnt");
    ASSERT_TRUE(late.mounted) << late.error;
    f.dir.write_file("root/docs/mnt/late.txt", "late");

    // The two sub folders lie above the mount the scan recorded, one directly and one a level
    // higher; docs lies above the mount made after the scan.
    for (const char* name : {"sub", "sub/deep", "docs"}) {
        const auto queued = queue_for_cleanup(f.state, f.scans, 0, f.node(name));
        ASSERT_FALSE(queued) << name;
        EXPECT_NE(queued.error().notice.find("cannot be moved to the Trash: it holds another mounted file system: " +
                                             f.root.string()),
                  std::string::npos)
            << queued.error().notice;
    }
    EXPECT_TRUE(f.scans[0].cleanup_queue.empty());
    // Moved anyway (as a queue filled before the mounts would be): the move refuses them too.
    queue_assign(f.scans[0], {f.node("sub"), f.node("docs")});
    (void)start_cleanup_move(f.state, f.scans, 0, {}, identities_of_queue(f.scans[0]), CleanupStart{f.setup, {}, {}});
    std::vector<CleanupEffects> seen;
    poll_until_idle(f, seen);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].notice->find("it holds another mounted file system"), std::string::npos) << *seen[0].notice;
    // The device numbers show that the mounts are still in place; reading the files below shows
    // that their contents were left alone as well.
    EXPECT_TRUE(on_its_own_file_system(f.root / "sub/deep/mnt", f.root));
    EXPECT_TRUE(on_its_own_file_system(f.root / "docs/mnt", f.root));
    EXPECT_EQ(read_file(f.root / "sub/deep/mnt/precious.txt"), "precious");
    EXPECT_EQ(read_file(f.root / "docs/mnt/late.txt"), "late");
    EXPECT_TRUE(trash_list(f.setup)->empty());
}

TEST(CleanupQueue, AMountTheScanSteppedOverRefusesTheFoldersAboveIt) {
    CleanupFixture f;
    // The scan's own record, with a mount table that is no longer the live one.
    f.dir.make_dir("root/sub/deep/was-mounted");
    // The table says that a tmpfs lies on was-mounted, while on disk it is a plain folder. Asking
    // the system for its mounts would find nothing there, so a refusal can come only from what the
    // scan recorded.
    const std::vector<MountEntry> table = {MountEntry{"/", "ext4", 8, 1, "/dev/sda1", "/", false},
                                           MountEntry{(f.root / "sub/deep/was-mounted").string(), "tmpfs", 0, 60,
                                                      "tmpfs", "/", false}};
    ScanProgress progress;
    ScanRecord& scan = f.scans[0];
    // The scan is given the made-up table instead of the live one, steps over the folder named in
    // it, and the resulting tree replaces the fixture's.
    scan.tree = std::make_shared<const ScanTree>(scan_target(scan.target, progress, &table));
    EXPECT_EQ(scan.tree->root_facts.skipped_mounts, std::vector<std::string>{"sub/deep/was-mounted"});
    const auto queued = queue_for_cleanup(f.state, f.scans, 0, f.node("sub"));
    ASSERT_FALSE(queued);
    EXPECT_NE(queued.error().notice.find((f.root / "sub/deep/was-mounted").string()), std::string::npos);
    // docs has no recorded mount below it and is still accepted: the refusal holds for the folders
    // above the mount, not for the whole scan.
    EXPECT_TRUE(queue_for_cleanup(f.state, f.scans, 0, f.node("docs")));
}

TEST(CleanupRoundTrip, ALinkSwappedIntoAQueuedPathMovesNothingOutsideTheScannedFolder) {
    for (const bool after_review : {false, true}) {
        SCOPED_TRACE(after_review ? "swapped after the review" : "swapped before the review");
        CleanupFixture f;
        f.dir.write_file("elsewhere/deep/z.txt", "not scanned");
        ASSERT_TRUE(queue_for_cleanup(f.state, f.scans, 0, f.node("sub/deep/z.txt")));
        // After this, the queued path sub/deep/z.txt still leads to a file, but through a link to
        // the one in elsewhere. Moving by plain path would take a file that was never scanned.
        const auto swap = [&] {
            fs::rename(f.root / "sub", f.root / "sub.real");
            fs::create_directory_symlink(f.dir.path / "elsewhere", f.root / "sub");
        };
        std::vector<ConfirmedItem> confirmed;
        if (after_review) {
            // The identity is taken while the path still leads to the real file, so the move
            // itself has to notice that the path now leads elsewhere.
            confirmed = identities_of_queue(f.scans[0]);
            ASSERT_EQ(confirmed.size(), 1u);
            swap();
        } else {
            swap();
            f.state.confirm_open = true;
            ConfirmState* shown = hold_checked(f, 0);
            ASSERT_TRUE(shown);
            ASSERT_EQ(shown->risky.size(), 1u);
            EXPECT_EQ(shown->risky[0].reason, "it changed since the scan; scan again to see it");
            // The check confirms no identity for an item that changed. The move is then started
            // with an empty list and must still refuse the item instead of taking whatever lies at
            // the path.
            EXPECT_TRUE(shown->confirmed.empty());
            confirmed = shown->confirmed;
        }
        (void)start_cleanup_move(f.state, f.scans, 0, {}, confirmed, CleanupStart{f.setup, {}, {}});
        std::vector<CleanupEffects> seen;
        poll_until_idle(f, seen);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_NE(seen[0].notice->find("z.txt: it changed"), std::string::npos) << *seen[0].notice;
        EXPECT_EQ(read_file(f.dir.path / "elsewhere/deep/z.txt"), "not scanned");
        EXPECT_EQ(read_file(f.root / "sub.real/deep/z.txt"), "content of sub/deep/z.txt");
        EXPECT_TRUE(trash_list(f.setup)->empty());
        // The number still fits because the tree was not scanned again; only the disk changed.
        EXPECT_EQ(f.scans[0].cleanup_queue.ids(), std::vector<std::uint32_t>{f.node("sub/deep/z.txt")});
    }
}

TEST(CleanupQueue, AnItemThatIsNotWhatTheScanSawIsRefusedWithItsReason) {
    struct Case {
        const char* what;
        const char* item;
        std::function<void(CleanupFixture&)> change;
    };
    // In several of these cases something still exists at the scanned path, and the two links even
    // lead to the very file that was scanned. Being able to reach the path is therefore not
    // enough: its kind and each folder on the way have to match the scan.
    const std::vector<Case> cases = {
        {"a file that became a folder", "c.txt",
         [](CleanupFixture& f) {
             fs::remove(f.root / "c.txt");
             fs::create_directory(f.root / "c.txt");
         }},
        {"a folder that became a file", "docs",
         [](CleanupFixture& f) {
             fs::remove_all(f.root / "docs");
             f.dir.write_file("root/docs", "a file now");
         }},
        {"a file that became a link", "a.txt",
         [](CleanupFixture& f) {
             fs::rename(f.root / "a.txt", f.root / "a.txt.real");
             fs::create_symlink(f.root / "a.txt.real", f.root / "a.txt");
         }},
        {"a link on its way", "sub/deep/z.txt",
         [](CleanupFixture& f) {
             fs::rename(f.root / "sub/deep", f.root / "sub/deep.real");
             fs::create_directory_symlink(f.root / "sub/deep.real", f.root / "sub/deep");
         }},
        {"the root replaced", "a.txt",
         [](CleanupFixture& f) {
             fs::rename(f.root, f.dir.path / "root.old");
             f.dir.write_file("root/a.txt", "a new root");
         }},
        {"deleted", "b.txt", [](CleanupFixture& f) { fs::remove(f.root / "b.txt"); }},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case keeps one change from affecting the next, and its scan is
        // done before the change is made.
        CleanupFixture f;
        c.change(f);
        // The node is looked up in the tree, which still knows the item after the change on disk.
        const auto queued = queue_for_cleanup(f.state, f.scans, 0, f.node(c.item));
        ASSERT_FALSE(queued) << c.what;
        // The notice names the item by its last part only, so sub/deep/z.txt is reported as z.txt.
        // A deleted file gets the same wording here as a changed one.
        EXPECT_EQ(queued.error().notice, std::string(fs::path(c.item).filename()) +
                                             " cannot be moved to the Trash: it changed since the scan; scan again "
                                             "to see it.")
            << c.what;
    }
}

TEST(CleanupRoundTrip, AnItemDeletedBeforeTheMoveSaysItNoLongerExists) {
    for (const bool after_review : {false, true}) {
        SCOPED_TRACE(after_review ? "deleted after the review" : "deleted before the review");
        CleanupFixture f;
        ASSERT_TRUE(queue_for_cleanup(f.state, f.scans, 0, f.node("a.txt")));
        ASSERT_TRUE(queue_for_cleanup(f.state, f.scans, 0, f.node("b.txt")));
        std::vector<ConfirmedItem> confirmed;
        if (after_review) {
            // Both identities are taken while a.txt exists, so the move is the first to find it
            // missing.
            confirmed = identities_of_queue(f.scans[0]);
            fs::remove(f.root / "a.txt");
        } else {
            fs::remove(f.root / "a.txt");
            f.state.confirm_open = true;
            ConfirmState* shown = hold_checked(f, 0);
            ASSERT_TRUE(shown);
            ASSERT_EQ(shown->risky.size(), 1u);
            EXPECT_EQ(shown->risky[0].reason, "it no longer exists");
            // Copied out of the dialog's state, which the start of the move may drop.
            confirmed = shown->confirmed;
        }
        (void)start_cleanup_move(f.state, f.scans, 0, {}, confirmed, CleanupStart{f.setup, {}, {}});
        std::vector<CleanupEffects> seen;
        poll_until_idle(f, seen);
        ASSERT_EQ(seen.size(), 1u);
        // Both orders must end in the same words, although the deletion is found by the check in
        // one and by the move in the other.
        EXPECT_NE(seen[0].notice->find("a.txt: it no longer exists"), std::string::npos) << *seen[0].notice;
        EXPECT_FALSE(exists_no_follow(f.root / "b.txt"));  // the other item moved
    }
}

TEST(ConfirmDialog, TheCautionsComeFromTheItemTheCheckReached) {
    CleanupFixture f;
    queue_assign(f.scans[0], {f.node("a.txt"), f.node("b.txt"), f.node("c.txt")});
    f.state.confirm_open = true;
    const fs::path b = f.root / "b.txt", c = f.root / "c.txt";
    // b.txt lies on a cloud mount and c.txt in a system place, as the check found them on disk.
    const RiskCheckStarter check = [=](std::vector<ScannedItem> items) {
        return start_trash_risk_check_with(std::move(items),
                                           [=](const ScannedItem& item) {
                                               RiskCheckAnswer answer;
                                               answer.identity = *file_identity(item.path);
                                               answer.cloud = item.path == b;
                                               answer.caution = item.path == c;
                                               return answer;
                                           },
                                           {});
    };
    ConfirmState* shown = hold_checked(f, 0, check);
    ASSERT_TRUE(shown && !shown->check);
    ASSERT_TRUE(shown->rows.built);
    // The rows are built from the queue alone and know nothing of the check's findings until
    // apply_risk_marks copies them over.
    EXPECT_FALSE(shown->rows.any_cloud);
    apply_risk_marks(*shown);
    ASSERT_EQ(shown->rows.rows.size(), 3u);
    EXPECT_FALSE(shown->rows.rows[0].cloud || shown->rows.rows[0].caution);
    // The probe set only the cloud mark for b.txt. The row shows a caution as well, because a
    // cloud mount is itself a reason for one.
    EXPECT_TRUE(shown->rows.rows[1].cloud && shown->rows.rows[1].caution);
    EXPECT_TRUE(shown->rows.rows[2].caution && !shown->rows.rows[2].cloud);
    EXPECT_TRUE(shown->rows.any_cloud && shown->rows.any_caution);
    // Rows made again get the marks again.
    shown->rows = list_confirm_rows(f.scans[0], home_dir()).rows;
    EXPECT_FALSE(shown->rows.rows[1].cloud);
    apply_risk_marks(*shown);
    EXPECT_TRUE(shown->rows.rows[1].cloud);
}

TEST(TrashRiskCheck, ACloudMountIsACautionOfTheItemsOnIt) {
    CleanupFixture f;
    ProtectionContext context;
    context.uid = f.setup.uid;
    // Only this table claims that the scanned folder is an rclone mount; nothing is mounted there.
    // The cloud answer thus comes from the table, from the entry nearest above docs/x.txt, and the
    // identity from the ordinary file on disk.
    context.mounts = {MountEntry{"/", "ext4", 8, 1, "/dev/sda1", "/", false},
                      MountEntry{f.root.string(), "fuse.rclone", 0, 70, "remote:", "/", false}};
    const auto item = scanned_item(f.scans[0], f.node("docs/x.txt"));
    ASSERT_TRUE(item);
    const RiskCheckAnswer answer = check_trash_risk(*item, f.setup, context);
    EXPECT_TRUE(answer.cloud);
    EXPECT_TRUE(answer.identity);
}

}  // namespace
}  // namespace qf
