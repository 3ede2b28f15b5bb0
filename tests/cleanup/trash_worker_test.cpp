/*
 * Runs trash jobs on real files in a temporary folder and compares the returned moved, failed and
 * errors lists with what is left on disk. A test collects items with their file identities,
 * changes the disk or a setting, calls run_trash_job and checks both sides. Changes that must land
 * in the middle of a job go through one global hook, called from trash_step_reached, so the hook
 * has to be installed before the job starts. One test runs its job in a separate process, because
 * that job has to be killed partway.
 */
#include "cleanup/trash_worker.h"
#include "cleanup/cleanup_job.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "cleanup/queue_changes.h"
#include "cleanup_fixture.h"
#include "support/fresh_process.h"

namespace qf {

namespace test {
// Empty unless a StepHookGuard is alive. Nothing locks it, so it has to be set before a job starts
// and left alone until the job has returned.
std::function<void(TrashStep)> on_trash_step;
}

// This executable's replacement of the program's empty hook.
void trash_step_reached(TrashStep step) {
    if (test::on_trash_step) test::on_trash_step(step);
}

namespace {

namespace fs = std::filesystem;
using test::CleanupFixture;
using test::exists_no_follow;
using test::read_file;

// Hooks capture test locals by reference, so a guard is declared after the locals its hook uses
// and is destroyed before them. The destructor clears the hook instead of restoring an earlier
// one, so two guards must not overlap.
struct StepHookGuard {
    explicit StepHookGuard(std::function<void(TrashStep)> hook) { test::on_trash_step = std::move(hook); }
    ~StepHookGuard() { test::on_trash_step = {}; }
};

// The progress counter and the stop flag are new for each call, so two jobs in one test don't
// share them. The braces fill the members by position, so their order here must follow
// TrashWorkerInput.
TrashWorkerInput input_for(CleanupFixture& f, std::vector<TrashJobItem> items) {
    return TrashWorkerInput{f.root, std::move(items), std::make_shared<std::atomic<std::uint64_t>>(0),
                            std::make_shared<std::atomic<bool>>(false), {}, {}, f.setup, {}, {}};
}

constexpr const char* FIVE_NAMES[] = {"a.txt", "b.txt", "c.txt", "docs", "sub"};

// Takes the identity of what is on disk at this moment as the confirmed one. Tests that swap or
// remove a file do so after this call, because the dereference needs the five names to exist here.
std::vector<TrashJobItem> five_items(CleanupFixture& f) {
    std::vector<TrashJobItem> items;
    for (const char* name : FIVE_NAMES) items.push_back(TrashJobItem{f.root / name, name, f.node(name), *file_identity(f.root / name)});
    return items;
}

// Tests state the expected failed list with this: for five items, from = 2 gives the nodes of
// c.txt, docs and sub, in item order.
std::vector<std::uint32_t> nodes_of(const std::vector<TrashJobItem>& items, std::size_t from) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = from; i < items.size(); ++i) out.push_back(items[i].node);
    return out;
}

TEST(TrashWorker, ACheckRefusingBeforeTheFirstMoveMovesNothing) {
    CleanupFixture f;
    auto input = input_for(f, five_items(f));
    int asked = 0;
    // Text returned here refuses the whole job, while nullopt lets it go on. The counter shows
    // that the question is put once per job, not once per item.
    input.before_first_move = [&]() -> std::optional<std::string> {
        ++asked;
        return std::string("kept copy changed");
    };
    const TrashOutcome outcome = run_trash_job(input);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(outcome.refused, std::optional<std::string>("kept copy changed"));
    EXPECT_TRUE(outcome.moved.empty());
    EXPECT_EQ(outcome.failed, nodes_of(input.items, 0));
    for (const auto& item : input.items) EXPECT_TRUE(exists_no_follow(item.path));

    // Applied, the refusal is the whole notice and the queue stays as it was.
    queue_assign(f.scans[0], nodes_of(input.items, 0));
    CleanupJob job;
    job.scan_id = 7;
    job.items = input.items;
    const CleanupEffects effects = apply_trash_outcome(f.state, f.scans, 0, f.sizes(), job, outcome);
    EXPECT_EQ(effects.notice, std::optional<std::string>("kept copy changed"));
    EXPECT_EQ(f.scans[0].cleanup_queue.ids(), nodes_of(input.items, 0));
    EXPECT_TRUE(f.state.undo_stack.empty());

    // A check that lets the job pass is asked once, then every item moves.
    input = input_for(f, five_items(f));
    // The counter carries on from 1, so the 2 expected below means one more question for five
    // items.
    input.before_first_move = [&]() -> std::optional<std::string> { ++asked; return std::nullopt; };
    EXPECT_EQ(run_trash_job(input).moved.size(), 5u);
    EXPECT_EQ(asked, 2);
}

TEST(TrashWorker, MovesEveryItemAndCountsThem) {
    CleanupFixture f;
    auto input = input_for(f, five_items(f));
    const TrashOutcome outcome = run_trash_job(input);
    ASSERT_EQ(outcome.moved.size(), 5u);
    EXPECT_TRUE(outcome.failed.empty());
    EXPECT_TRUE(outcome.errors.empty());
    EXPECT_EQ(input.done->load(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(outcome.moved[i].path, input.items[i].path);  // exactly the item's path
        EXPECT_EQ(outcome.moved[i].node, input.items[i].node);
        EXPECT_FALSE(exists_no_follow(input.items[i].path));
        EXPECT_TRUE(exists_no_follow(outcome.moved[i].entry.trash_dir / "files" / outcome.moved[i].entry.name));
    }
}

TEST(TrashWorker, TheDiskGoneAfterTheSecondItemStopsTheRest) {
    CleanupFixture f;
    auto input = input_for(f, five_items(f));
    int moved = 0;
    const fs::path away = f.dir.path / "unplugged";
    // Renaming the root makes its path vanish as on an unplugged disk, while the contents stay
    // readable under the new name. The step is tested first, so the counter goes up for Moved
    // steps alone.
    StepHookGuard hook([&](TrashStep step) {
        if (step == TrashStep::Moved && ++moved == 2) fs::rename(f.root, away);
    });
    const TrashOutcome outcome = run_trash_job(input);
    ASSERT_EQ(outcome.moved.size(), 2u);
    EXPECT_EQ(outcome.failed, nodes_of(input.items, 2));
    EXPECT_EQ(outcome.errors, std::vector<std::string>{"the disk isn't connected"});
    // The counter takes in items that were given up as well: 2 moved and 3 failed make 5, so
    // progress reaches its end even when a job stops early.
    EXPECT_EQ(input.done->load(), 5u);
    EXPECT_EQ(read_file(away / "c.txt"), "content of c.txt");  // untouched
}

TEST(TrashWorker, ARootGoneBeforeTheStartMovesNothing) {
    CleanupFixture f;
    auto input = input_for(f, five_items(f));
    fs::rename(f.root, f.dir.path / "elsewhere");
    const TrashOutcome outcome = run_trash_job(input);
    EXPECT_TRUE(outcome.moved.empty());
    EXPECT_EQ(outcome.failed, nodes_of(input.items, 0));
    EXPECT_EQ(outcome.errors.size(), 1u);
    EXPECT_EQ(input.done->load(), 5u);
}

TEST(TrashWorker, OneFailedItemGetsItsOwnTextAndTheOthersMove) {
    CleanupFixture f;
    auto items = five_items(f);
    items.resize(3);
    // Removed after five_items has read its identity, so the item looks valid until the worker
    // comes to it.
    fs::remove(f.root / "b.txt");
    auto input = input_for(f, items);
    const TrashOutcome outcome = run_trash_job(input);
    EXPECT_EQ(outcome.moved.size(), 2u);
    EXPECT_EQ(outcome.failed, std::vector<std::uint32_t>{items[1].node});
    ASSERT_EQ(outcome.errors.size(), 1u);
    EXPECT_TRUE(outcome.errors[0].starts_with("b.txt: ")) << outcome.errors[0];
}

TEST(TrashWorker, ProtectionIsCheckedAgainOnTheRealPlaceBeforeEachMove) {
    CleanupFixture f;
    // Paths that name the home folder without saying so, as a changed disk could make them.
    fs::create_directory_symlink(f.dir.path, f.root / "up");
    fs::create_directory(f.home / ".ssh");
    // The identities are the real ones for these folders, so a check for changed items finds no
    // difference and the refusal has to come from elsewhere. `up` leads to the temporary folder,
    // so up/home ends at the same place as ../home. The nodes 1 to 3 are plain labels, not taken
    // from the scan.
    const std::vector<TrashJobItem> items = {
        {f.root / ".." / "home", "home", 1, *file_identity(f.home)},
        {f.root / "up" / "home", "home", 2, *file_identity(f.home)},
        {f.home / ".ssh", ".ssh", 3, *file_identity(f.home / ".ssh")},
    };
    auto input = input_for(f, items);
    const TrashOutcome outcome = run_trash_job(input);
    EXPECT_TRUE(outcome.moved.empty());
    EXPECT_EQ(outcome.failed, (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_TRUE(fs::is_directory(f.home / ".local/share"));
    EXPECT_TRUE(fs::is_directory(f.home / ".ssh"));
}

TEST(TrashWorker, AFileReplacedAfterTheConfirmationStaysInPlace) {
    CleanupFixture f;
    auto items = five_items(f);
    items.resize(3);
    // b.txt is saved anew under the same name after the user confirmed (an editor's
    // save-by-rename), c.txt became a folder, and a.txt was not confirmed at all.
    fs::rename(f.root / "b.txt", f.root / "b.txt~");
    // The old file keeps its identity under b.txt~, so this is a different file with the same
    // name. Comparing paths alone would miss the change.
    f.dir.write_file("root/b.txt", "the new b");
    fs::remove(f.root / "c.txt");
    fs::create_directory(f.root / "c.txt");
    // With no confirmed identity there is nothing to compare with, so the item is refused with a
    // different text from that of a changed file.
    items[0].confirmed.reset();
    auto input = input_for(f, items);
    const TrashOutcome outcome = run_trash_job(input);
    EXPECT_TRUE(outcome.moved.empty());
    EXPECT_EQ(outcome.failed, nodes_of(items, 0));
    EXPECT_EQ(outcome.errors,
              (std::vector<std::string>{"a.txt: it could not be checked before the move, so it was left where it is",
                                        "b.txt: it changed after you confirmed the move, so it was left where it is",
                                        "c.txt: it changed after you confirmed the move, so it was left where it is"}));
    EXPECT_EQ(read_file(f.root / "a.txt"), "content of a.txt");
    EXPECT_EQ(read_file(f.root / "b.txt"), "the new b");
    EXPECT_EQ(read_file(f.root / "b.txt~"), "content of b.txt");
    EXPECT_TRUE(fs::is_directory(f.root / "c.txt"));
    EXPECT_TRUE(trash_list(f.setup)->empty());
}

TEST(TrashWorker, AFileReplacedWhileItIsMovedGoesBackAndNothingElseStays) {
    CleanupFixture f;
    auto items = five_items(f);
    items.resize(1);
    // Between the check and the rename, the name is given to another file.
    StepHookGuard hook([&](TrashStep step) {
        if (step != TrashStep::InfoWritten) return;
        // At this step the info file exists, but a.txt hasn't been renamed into the Trash. The
        // rename then picks up the new file, so the swap can be noticed only afterwards and the
        // move has to be undone.
        fs::rename(f.root / "a.txt", f.root / "a.txt.old");
        f.dir.write_file("root/a.txt", "someone else's a");
    });
    auto input = input_for(f, items);
    const TrashOutcome outcome = run_trash_job(input);
    EXPECT_TRUE(outcome.moved.empty());
    ASSERT_EQ(outcome.errors.size(), 1u);
    EXPECT_NE(outcome.errors[0].find("replaced by another item during the move"), std::string::npos);
    EXPECT_EQ(read_file(f.root / "a.txt"), "someone else's a");
    EXPECT_EQ(read_file(f.root / "a.txt.old"), "content of a.txt");
    EXPECT_TRUE(trash_list(f.setup)->empty());
    // An info file left here would describe an item that isn't in the Trash. Both folders must
    // exist by now, because fs::is_empty throws for a missing path.
    EXPECT_TRUE(fs::is_empty(f.setup.home_trash / "info"));
    EXPECT_TRUE(fs::is_empty(f.setup.home_trash / "files"));
}

TEST(TrashWorker, LocalisedUserFoldersOfAHomeReachedThroughALinkStayPut) {
    CleanupFixture f;
    // HOME names the home folder through a link, and the documents folder is localised.
    fs::create_directory_symlink(f.home, f.dir.path / "linked-home");
    // $HOME in user-dirs.dirs now leads through the link, which makes the documents folder
    // linked-home/Dokumente, while the first item says home/Dokumente. Comparing path text would
    // miss that these are the same folder.
    test::EnvGuard home_guard("HOME", (f.dir.path / "linked-home").c_str());
    const fs::path config = f.dir.make_dir("config");
    f.dir.write_file("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    test::EnvGuard config_guard("XDG_CONFIG_HOME", config.c_str());
    const fs::path documents = f.dir.make_dir("home/Dokumente");
    const fs::path letter = f.dir.write_file("home/Dokumente/brief.txt", "Brief");
    const std::vector<TrashJobItem> items = {
        {documents, "Dokumente", 1, *file_identity(documents)},
        {f.dir.path / "linked-home/Dokumente", "Dokumente", 2, *file_identity(documents)},
        {letter, "brief.txt", 3, *file_identity(letter)},
    };
    // Scanned from the folder that holds both spellings: every item is reached from there.
    auto input = input_for(f, items);
    input.root = f.dir.path;
    const TrashOutcome outcome = run_trash_job(input);
    EXPECT_EQ(outcome.failed, (std::vector<std::uint32_t>{1, 2}));
    ASSERT_EQ(outcome.moved.size(), 1u);  // what is inside may go
    EXPECT_EQ(outcome.moved[0].node, 3u);
    ASSERT_EQ(outcome.errors.size(), 2u);
    EXPECT_EQ(outcome.errors[0],
              "Dokumente: one of your main user folders (you can still clean up what's inside it)");
    EXPECT_TRUE(fs::is_directory(documents));
}

TEST(TrashWorker, AnItemExchangedWithADecoyDuringTheMoveNeverSendsTheDecoy) {
    for (int job = 0; job < 5; ++job) {
        CleanupFixture f;
        const fs::path item = f.root / "a.txt";
        const fs::path decoy = f.dir.write_file("root/decoy.txt", "the decoy");
        auto items = five_items(f);
        items.resize(1);
        auto input = input_for(f, items);
        std::atomic<bool> started = false;
        // Starts after five_items has read the identity of a.txt, so the confirmed file is the
        // original and not the decoy. RENAME_EXCHANGE swaps the two names in one step.
        std::thread exchanger([&] {
            for (int round = 0; round < 5'000; ++round) {
                ::renameat2(AT_FDCWD, item.c_str(), AT_FDCWD, decoy.c_str(), RENAME_EXCHANGE);
                started = true;
            }
        });
        while (!started) std::this_thread::yield();
        const TrashOutcome outcome = run_trash_job(input);
        // Joined before the checks for two reasons: the names must hold still while they are read,
        // and a fatal assertion would otherwise destroy a running std::thread, which ends the
        // program.
        exchanger.join();
        // Whatever the exchanges did, the decoy is never in the Trash and nothing is lost.
        const auto listed = trash_list(f.setup);
        ASSERT_TRUE(listed);
        for (const TrashEntry& entry : *listed)
            EXPECT_EQ(read_file(entry.trash_dir / "files" / entry.name), "content of a.txt") << "job " << job;
        EXPECT_EQ(outcome.moved.size() + outcome.failed.size(), 1u);
        EXPECT_EQ(listed->size(), outcome.moved.size());
        const std::string left = read_file(f.root / "a.txt") + read_file(f.root / "decoy.txt");
        EXPECT_NE(left.find("the decoy"), std::string::npos) << "job " << job;
    }
}

TEST(TrashWorker, ClosingStopsTheWorkerAfterItsCurrentItem) {
    CleanupFixture f;
    auto input = input_for(f, five_items(f));
    StepHookGuard hook([&](TrashStep step) {
        if (step == TrashStep::Moved) input.stop->store(true);
    });
    const TrashOutcome outcome = run_trash_job(input);
    EXPECT_EQ(outcome.moved.size(), 1u);
    EXPECT_EQ(outcome.failed, nodes_of(input.items, 1));
    EXPECT_EQ(outcome.errors, std::vector<std::string>{"the Trash operation stopped unexpectedly"});
    EXPECT_TRUE(exists_no_follow(f.root / "b.txt"));
}


// Every item is either where it was or wholly in the Trash (its file and its info file).
void expect_each_item_in_one_place(CleanupFixture& f, const std::vector<TrashJobItem>& items,
                                   std::size_t want_in_trash) {
    const auto listed = trash_list(f.setup);
    ASSERT_TRUE(listed);
    std::size_t in_trash = 0;
    for (const auto& item : items) {
        // Counts where the item can be found: 0 would mean it was lost, 2 that it is both at its
        // path and in the Trash.
        int places = exists_no_follow(item.path) ? 1 : 0;
        for (const auto& entry : *listed) {
            if (entry.original_path == item.path) {
                ++places;
                ++in_trash;
                EXPECT_TRUE(exists_no_follow(entry.trash_dir / "info" / (entry.name + ".trashinfo")));
            }
        }
        EXPECT_EQ(places, 1) << item.path;
    }
    // Without this total a job that moved nothing would also pass, since untouched items are in
    // one place each.
    EXPECT_EQ(in_trash, want_in_trash);
}

// The job to kill runs in a fresh process of this executable, not in a bare fork: the
// fixture's scan leaves oneTBB's workers running in this one, and a fork could copy a lock
// one of them holds at that moment (see support/fresh_process.h). The environment tells the
// fresh process the fixture's folders and where to die.
constexpr const char* KILL_ROOT = "QUENFARL_TEST_KILL_ROOT";
constexpr const char* KILL_TRASH = "QUENFARL_TEST_KILL_TRASH";
constexpr const char* KILL_STEP = "QUENFARL_TEST_KILL_STEP";
constexpr const char* KILL_AT = "QUENFARL_TEST_KILL_AT";

// In the fresh process: the five items' job, killed at the `at`-th `step`.
void run_job_that_dies() {
    const char* root = std::getenv(KILL_ROOT);
    const char* trash = std::getenv(KILL_TRASH);
    const char* step = std::getenv(KILL_STEP);
    const char* at = std::getenv(KILL_AT);
    ASSERT_TRUE(root && trash && step && at);
    std::vector<TrashJobItem> items;
    std::uint32_t node = 0;
    for (const char* name : FIVE_NAMES) items.push_back(TrashJobItem{fs::path(root) / name, name, node++, *file_identity(fs::path(root) / name)});
    int seen = 0;
    const auto kill_step = static_cast<TrashStep>(std::atoi(step));
    const int kill_at = std::atoi(at);
    StepHookGuard hook([&](TrashStep s) {
        // SIGKILL can't be caught, so no destructor or cleanup code runs and the disk stays as the
        // worker left it at this step.
        if (s == kill_step && ++seen == kill_at) ::kill(::getpid(), SIGKILL);
    });
    TrashWorkerInput input{root, std::move(items), std::make_shared<std::atomic<std::uint64_t>>(0),
                           std::make_shared<std::atomic<bool>>(false), {}, {},
                           TrashSetup{trash, static_cast<std::uint32_t>(::getuid())}, {}, {}};
    (void)run_trash_job(input);
}

TEST(TrashWorker, KilledBetweenItemsOrHalfwayThroughOneNothingIsLost) {
    // Has to come before anything else: the fresh process enters this same test and must run the
    // job, not start further processes.
    if (test::in_fresh_process()) return run_job_that_dies();  // returning at all fails the test
    struct Case {
        TrashStep step;
        int at;
        std::size_t in_trash;
    };
    // Killed at the second Moved step, the job leaves a.txt and b.txt in the Trash, which makes 2.
    // Killed at the third InfoWritten step, it has moved the same two, while c.txt has an info
    // file but is still in its place. The count is 2 again, so the listing must leave c.txt out.
    for (const Case c : {Case{TrashStep::Moved, 2, 2}, Case{TrashStep::InfoWritten, 3, 2}}) {
        CleanupFixture f;
        const auto items = five_items(f);
        const int status = test::rerun_in_fresh_process(
            {std::string(KILL_ROOT) + "=" + f.root.string(), std::string(KILL_TRASH) + "=" + f.setup.home_trash.string(),
             std::string(KILL_STEP) + "=" + std::to_string(static_cast<int>(c.step)),
             std::string(KILL_AT) + "=" + std::to_string(c.at)});
        EXPECT_EQ(status, -1);  // it died
        expect_each_item_in_one_place(f, items, c.in_trash);
    }
}

TEST(TrashWorker, JobItemsFollowTheQueueWithPathAndName) {
    CleanupFixture f;
    queue_assign(f.scans[0], {f.node("a.txt"), f.node("docs")});
    const auto items = collect_trash_job_items(f.scans[0], {});
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].path, f.root / "a.txt");
    EXPECT_EQ(items[1].name, "docs");
}

}  // namespace
}  // namespace qf
