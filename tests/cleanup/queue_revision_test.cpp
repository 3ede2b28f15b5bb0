// The cleanup queue's revision and totals, through the edits the program makes.
#include "cleanup/queue_changes.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "cleanup/cleanup_job.h"
#include "cleanup/cleanup_queue.h"
#include "cleanup/undo.h"
#include "cleanup_fixture.h"
#include "core/filtered_sizes.h"

namespace qf {
namespace {

using test::CleanupFixture;

// What the queue frees by the program's own size table: each queued node's size with the
// moved items below it left out.
std::uint64_t bytes_by_size_table(const ScanRecord& scan) {
    const auto sizes = compute_filtered_sizes(scan.tree->nodes, Filter{}, scan.removed, true);
    std::uint64_t sum = 0;
    for (const std::uint32_t node : scan.cleanup_queue) sum += sizes[node];
    return sum;
}

struct Step {
    const char* name;
    std::function<void(CleanupFixture&)> edit;
    bool changes;  // the queue's content changes
};

// Every way the program edits a queue gives it a revision never seen before, and every way
// that leaves it as it was keeps the revision; the bytes follow each edit.
TEST(QueueRevision, ChangesOnEveryEditKindAndNotOtherwise) {
    CleanupFixture f;
    const auto add = [](const char* path) {
        return [path](CleanupFixture& f) { (void)queue_for_cleanup(f.state, f.scans, 0, f.node(path)); };
    };
    const auto undo = [](CleanupFixture& f) { (void)undo_last(f.state, f.scans, {}); };
    const auto moved_out = [](CleanupFixture& f) {
        // The move's outcome: a.txt moved and leaves; c.txt failed and stays.
        CleanupJob job;
        job.scan_id = f.scans[0].scan_id;
        for (const char* path : {"a.txt", "c.txt"})
            job.items.push_back(TrashJobItem{f.root / path, path, f.node(path), std::nullopt});
        TrashOutcome outcome;
        outcome.moved.push_back(MovedItem{f.node("a.txt"), f.root / "a.txt", {}});
        outcome.failed.push_back(f.node("c.txt"));
        outcome.errors.push_back("no");
        (void)apply_trash_outcome(f.state, f.scans, 0, f.sizes(), job, std::move(outcome));
    };
    const std::vector<Step> steps = {
        {"add a file", add("a.txt"), true},
        {"add a file inside a folder", add("docs/x.txt"), true},
        {"add the folder around it", add("docs"), true},
        {"add what is already queued", add("docs/y.txt"), false},
        {"add the root", [](CleanupFixture& f) { (void)queue_for_cleanup(f.state, f.scans, 0, 0); }, false},
        {"undo the folder", undo, true},
        {"remove a row", [](CleanupFixture& f) { unqueue_at(f.state, f.scans, 0, 0); }, true},
        {"remove past the end", [](CleanupFixture& f) { unqueue_at(f.state, f.scans, 0, 9); }, false},
        {"undo the removal", undo, true},
        {"clear", [](CleanupFixture& f) { clear_cleanup_queue(f.state, f.scans, 0); }, true},
        {"clear the empty queue", [](CleanupFixture& f) { clear_cleanup_queue(f.state, f.scans, 0); }, false},
        {"undo the clearing", undo, true},
        {"add two more", [&](CleanupFixture& f) { add("c.txt")(f); add("sub")(f); }, true},
        {"a move takes one out", moved_out, true},
        {"a move takes nothing out",
         [](CleanupFixture& f) { queue_erase_if(f.scans[0], [](std::uint32_t) { return false; }); }, false},
        {"a rescan carries the queue over", [](CleanupFixture& f) { queue_assign(f.scans[0], f.scans[0].cleanup_queue.ids()); },
         true},
        {"edits wait while a move runs",
         [](CleanupFixture& f) {
             f.state.cleanup_job.emplace();
             unqueue_at(f.state, f.scans, 0, 0);
             clear_cleanup_queue(f.state, f.scans, 0);
             (void)queue_for_cleanup(f.state, f.scans, 0, f.node("b.txt"));
             f.state.cleanup_job.reset();
         },
         false},
    };
    std::set<std::uint64_t> seen{f.scans[0].cleanup_queue.revision()};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const std::uint64_t before = f.scans[0].cleanup_queue.revision();
        step.edit(f);
        const std::uint64_t after = f.scans[0].cleanup_queue.revision();
        if (step.changes) {
            EXPECT_TRUE(seen.insert(after).second) << "a revision seen before";
        } else {
            EXPECT_EQ(after, before);
        }
        EXPECT_EQ(f.scans[0].cleanup_queue.bytes(), bytes_by_size_table(f.scans[0]));
    }
    EXPECT_GE(f.scans[0].cleanup_queue.size(), 2u);
}

// A folder queued after some of its files went to the Trash frees only what is left of it.
TEST(QueueRevision, BytesLeaveOutWhatAlreadyWentToTheTrash) {
    CleanupFixture f;
    ScanRecord& scan = f.scans[0];
    mark_removed(scan, f.node("docs/x.txt"));
    ASSERT_TRUE(queue_for_cleanup(f.state, f.scans, 0, f.node("docs")));
    ASSERT_TRUE(queue_for_cleanup(f.state, f.scans, 0, f.node("b.txt")));
    const auto& nodes = scan.tree->nodes;
    EXPECT_EQ(scan.cleanup_queue.bytes(),
              nodes[f.node("docs")].size - nodes[f.node("docs/x.txt")].size + nodes[f.node("b.txt")].size);
    EXPECT_EQ(scan.cleanup_queue.bytes(), bytes_by_size_table(scan));
    unqueue_at(f.state, f.scans, 0, 0);
    EXPECT_EQ(scan.cleanup_queue.bytes(), nodes[f.node("b.txt")].size);
}

}  // namespace
}  // namespace qf
