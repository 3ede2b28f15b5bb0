#include "cleanup/trash_worker.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "cleanup_fixture.h"

namespace qf {

namespace test {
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

struct StepHookGuard {
    explicit StepHookGuard(std::function<void(TrashStep)> hook) { test::on_trash_step = std::move(hook); }
    ~StepHookGuard() { test::on_trash_step = {}; }
};

TrashWorkerInput input_for(CleanupFixture& f, std::vector<TrashJobItem> items) {
    return TrashWorkerInput{f.root, std::move(items), std::make_shared<std::atomic<std::uint64_t>>(0),
                            std::make_shared<std::atomic<bool>>(false), {}, {}, f.setup};
}

std::vector<TrashJobItem> five_items(CleanupFixture& f) {
    std::vector<TrashJobItem> items;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "docs", "sub"})
        items.push_back(TrashJobItem{f.root / name, name, f.node(name)});
    return items;
}

std::vector<std::uint32_t> nodes_of(const std::vector<TrashJobItem>& items, std::size_t from) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = from; i < items.size(); ++i) out.push_back(items[i].node);
    return out;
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
    StepHookGuard hook([&](TrashStep step) {
        if (step == TrashStep::Moved && ++moved == 2) fs::rename(f.root, away);
    });
    const TrashOutcome outcome = run_trash_job(input);
    ASSERT_EQ(outcome.moved.size(), 2u);
    EXPECT_EQ(outcome.failed, nodes_of(input.items, 2));
    EXPECT_EQ(outcome.errors, std::vector<std::string>{"the disk isn't connected"});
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
    const std::vector<TrashJobItem> items = {
        {f.root / ".." / "home", "home", 1},
        {f.root / "up" / "home", "home", 2},
        {f.home / ".ssh", ".ssh", 3},
    };
    fs::create_directory(f.home / ".ssh");
    auto input = input_for(f, items);
    const TrashOutcome outcome = run_trash_job(input);
    EXPECT_TRUE(outcome.moved.empty());
    EXPECT_EQ(outcome.failed, (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_TRUE(fs::is_directory(f.home / ".local/share"));
    EXPECT_TRUE(fs::is_directory(f.home / ".ssh"));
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

struct KilledJob {
    CleanupFixture* fixture;
    std::vector<TrashJobItem> items;
    TrashStep step;
    int at;
};

// Every item is either where it was or wholly in the Trash (its file and its info file).
void expect_each_item_in_one_place(CleanupFixture& f, const std::vector<TrashJobItem>& items,
                                   std::size_t want_in_trash) {
    const auto listed = trash_list(f.setup);
    ASSERT_TRUE(listed);
    std::size_t in_trash = 0;
    for (const auto& item : items) {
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
    EXPECT_EQ(in_trash, want_in_trash);
}

TEST(TrashWorker, KilledBetweenItemsOrHalfwayThroughOneNothingIsLost) {
    struct Case {
        TrashStep step;
        int at;
        std::size_t in_trash;
    };
    for (const Case c : {Case{TrashStep::Moved, 2, 2}, Case{TrashStep::InfoWritten, 3, 2}}) {
        CleanupFixture f;
        KilledJob job{&f, five_items(f), c.step, c.at};
        const int status = test::run_in_child(
            [](void* arg) {
                auto* j = static_cast<KilledJob*>(arg);
                int seen = 0;
                test::on_trash_step = [&](TrashStep step) {
                    if (step == j->step && ++seen == j->at) ::kill(::getpid(), SIGKILL);
                };
                auto input = input_for(*j->fixture, j->items);
                (void)run_trash_job(input);
                return 0;
            },
            &job);
        EXPECT_EQ(status, -1);
        expect_each_item_in_one_place(f, job.items, c.in_trash);
    }
}

TEST(TrashWorker, JobItemsFollowTheQueueWithPathAndName) {
    CleanupFixture f;
    f.scans[0].cleanup_queue = {f.node("a.txt"), f.node("docs")};
    const auto items = collect_trash_job_items(f.scans[0]);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].path, f.root / "a.txt");
    EXPECT_EQ(items[1].name, "docs");
}

}  // namespace
}  // namespace qf
