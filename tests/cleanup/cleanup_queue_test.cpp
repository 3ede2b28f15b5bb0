/*
 * Exercises queueing, unqueueing and clearing, the undo entries these edits push, and how that
 * stack is adjusted when a scan is replaced, forgotten or rescanned. Edits name a scan by its
 * position in the scans vector, while undo entries carry its scan id, which is 7 for the fixture's
 * scan at position 0. The newest entry sits at the back of the stack and is undone first, so the
 * order of edits in a test decides what each undo restores. Nodes are indices into one scan's tree
 * and mean nothing in another tree.
 */
#include "cleanup/cleanup_queue.h"

#include <gtest/gtest.h>

#include <variant>

#include "cleanup/queue_changes.h"
#include "cleanup/undo.h"
#include "cleanup_fixture.h"
#include "core/tree.h"
#include "core/category.h"

namespace qf {
namespace {

using test::CleanupFixture;

// A success fails the expectation but does not stop the helper, so it returns a placeholder kind
// instead of calling error() on a result that holds none.
QueueRefusalKind refusal(const std::expected<void, QueueRefusal>& result) {
    EXPECT_FALSE(result);
    return result ? QueueRefusalKind::NoScan : result.error().kind;
}

TEST(CleanupQueue, AFolderTakesInTheQueuedItemsInsideIt) {
    CleanupFixture f;
    const auto y = f.node("docs/y.txt"), x = f.node("docs/x.txt"), a = f.node("a.txt"), docs = f.node("docs");
    // Queued as y, a, x so that a sits between the two files of docs: queueing docs takes out y
    // and x, leaves a, and puts docs at the end.
    for (const auto n : {y, a, x}) ASSERT_TRUE(queue_for_cleanup(f.state, f.scans, 0, n));
    ASSERT_TRUE(queue_for_cleanup(f.state, f.scans, 0, docs));
    EXPECT_EQ(f.scans[0].cleanup_queue.ids(), (std::vector<std::uint32_t>{a, docs}));
    // This refers into the stack, so it must not be read once undo_last has run.
    const auto& entry = std::get<UndoQueued>(f.state.undo_stack.back());
    EXPECT_EQ(entry.covered, (std::vector<std::uint32_t>{y, x}));
    EXPECT_EQ(entry.scan_id, 7u);

    // Undo takes the folder out and appends the covered files at the end.
    (void)undo_last(f.state, f.scans, {});
    // The queue was y, a, x before docs went in, so undo brings back its members but not their old
    // order.
    EXPECT_EQ(f.scans[0].cleanup_queue.ids(), (std::vector<std::uint32_t>{a, y, x}));
}

TEST(CleanupQueue, RefusalsSayWhy) {
    CleanupFixture f;
    const auto docs = f.node("docs"), x = f.node("docs/x.txt"), z = f.node("sub/deep/z.txt");
    ASSERT_TRUE(queue_for_cleanup(f.state, f.scans, 0, docs));
    // Counted after docs is queued, so that the check at the end shows that no refusal pushed an
    // entry.
    const std::size_t entries = f.state.undo_stack.size();
    EXPECT_EQ(refusal(queue_for_cleanup(f.state, f.scans, std::nullopt, x)), QueueRefusalKind::NoScan);
    // Node 0 is the root of the tree.
    EXPECT_EQ(refusal(queue_for_cleanup(f.state, f.scans, 0, 0)), QueueRefusalKind::Root);
    // x is not in the queue itself; its queued parent docs already covers it.
    EXPECT_EQ(refusal(queue_for_cleanup(f.state, f.scans, 0, x)), QueueRefusalKind::AlreadyQueued);
    EXPECT_EQ(refusal(queue_for_cleanup(f.state, f.scans, 0, docs)), QueueRefusalKind::AlreadyQueued);
    // Inside a folder that went to the Trash: removed too.
    f.scans[0].removed[f.node("sub")] = 1;
    EXPECT_EQ(refusal(queue_for_cleanup(f.state, f.scans, 0, z)), QueueRefusalKind::Removed);
    EXPECT_EQ(f.state.undo_stack.size(), entries);
    EXPECT_EQ(f.scans[0].cleanup_queue.size(), 1u);
}

TEST(CleanupQueue, ProtectedAndWaitingRefusalsCarryTheirNotice) {
    CleanupFixture f;
    // Makes a folder inside the scan the home folder, so that the protection check has something
    // to refuse.
    test::EnvGuard home("HOME", (f.root / "sub").c_str());
    const auto refused = queue_for_cleanup(f.state, f.scans, 0, f.node("sub"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, QueueRefusalKind::Protected);
    EXPECT_EQ(refused.error().notice, "sub is your home folder and cannot be moved to the Trash.");

    // An empty job is enough: its presence alone counts as a running move, and a.txt could
    // otherwise be queued.
    f.state.cleanup_job.emplace();
    const auto waiting = queue_for_cleanup(f.state, f.scans, 0, f.node("a.txt"));
    ASSERT_FALSE(waiting);
    EXPECT_EQ(waiting.error().kind, QueueRefusalKind::MoveRunning);
    EXPECT_EQ(waiting.error().notice, "Wait until the move to the Trash has finished.");
    EXPECT_TRUE(f.scans[0].cleanup_queue.empty());
}

TEST(CleanupQueue, NodesWithoutAPathAreRefusedSilently) {
    std::vector<ScanEntry> children;
    children.push_back(category_of("f.txt", 10, 0));
    ScanEntry lump;
    lump.kind = NodeKind::Lump;
    lump.name = "smaller files";
    lump.lump_count = 3;
    lump.size = 5;
    children.push_back(std::move(lump));
    ScanRecord record;
    record.target.root = "/data";
    record.tree = std::make_shared<const ScanTree>(build_tree(make_folder_entry("/data", std::move(children)), 3));
    // One mark per node, indexed like the tree.
    record.removed.assign(record.tree->nodes.size(), 0);
    std::vector<ScanRecord> scans{std::move(record)};
    CleanupState state;
    // The root is 0, so the two children are 1 and 2; whichever is not f.txt is the lump.
    const auto lump_node = find_node_by_path(scans[0].tree->nodes, "f.txt").value() == 1 ? 2u : 1u;
    const auto result = queue_for_cleanup(state, scans, 0, lump_node);
    EXPECT_EQ(refusal(result), QueueRefusalKind::NoPath);
    EXPECT_TRUE(result.error().notice.empty());
}

TEST(CleanupQueue, RemovingAndClearingAreRecordedAndUndone) {
    CleanupFixture f;
    f.scans.push_back(f.scan(8));
    const auto a = f.node("a.txt"), b = f.node("b.txt"), c = f.node("c.txt");
    // queue_assign sets the queue without an undo entry, so the stack holds just the removal that
    // follows.
    queue_assign(f.scans[0], {a, b, c});
    unqueue_at(f.state, f.scans, 0, 0);
    EXPECT_EQ(f.scans[0].cleanup_queue.ids(), (std::vector<std::uint32_t>{b, c}));
    const auto& removed = std::get<UndoUnqueued>(f.state.undo_stack.back());
    EXPECT_EQ(removed.index, 0u);
    EXPECT_EQ(removed.node, a);

    clear_cleanup_queue(f.state, f.scans, 1);  // empty queue of a scan not shown: no entry
    EXPECT_EQ(f.state.undo_stack.size(), 1u);
    queue_assign(f.scans[1], {c, a});
    clear_cleanup_queue(f.state, f.scans, 1);
    EXPECT_TRUE(f.scans[1].cleanup_queue.empty());
    clear_cleanup_queue(f.state, f.scans, 5);  // no such scan
    EXPECT_EQ(f.state.undo_stack.size(), 2u);

    (void)undo_last(f.state, f.scans, {});
    EXPECT_EQ(f.scans[1].cleanup_queue.ids(), (std::vector<std::uint32_t>{c, a}));
    queue_assign(f.scans[0], {});  // shorter than the recorded position
    // Position 4 does not exist in an empty queue, so b goes to the end, here position 0.
    f.state.undo_stack.push_back(UndoUnqueued{7, 4, b});
    (void)undo_last(f.state, f.scans, {});
    EXPECT_EQ(f.scans[0].cleanup_queue.ids(), (std::vector<std::uint32_t>{b}));
    (void)undo_last(f.state, f.scans, {});
    // The entry left is the first removal, a at position 0, so a goes in ahead of b and the stack
    // is then empty.
    EXPECT_EQ(f.scans[0].cleanup_queue.ids(), (std::vector<std::uint32_t>{a, b}));
    EXPECT_EQ(undo_last(f.state, f.scans, {}).notice, "Nothing to undo.");
}

TEST(CleanupQueue, NothingIsUndoneWhileAMoveRuns) {
    CleanupFixture f;
    queue_assign(f.scans[0], {f.node("a.txt")});
    clear_cleanup_queue(f.state, f.scans, 0);
    f.state.cleanup_job.emplace();
    const auto effects = undo_last(f.state, f.scans, {});
    EXPECT_EQ(effects.notice, "Wait until the move to the Trash has finished.");
    // The refused undo does not use up its entry.
    EXPECT_EQ(f.state.undo_stack.size(), 1u);
    EXPECT_TRUE(f.scans[0].cleanup_queue.empty());
}

TEST(CleanupQueue, EverythingBelowARemovedFolderCountsAsRemoved) {
    CleanupFixture f;
    auto& marks = f.scans[0].removed;
    marks[f.node("sub")] = 1;
    // Only sub is marked; the result spreads that mark down to its descendants, not to the root
    // above or to docs beside it.
    const auto effect = removed_in_effect(f.scans[0].tree->nodes, marks);
    EXPECT_EQ(effect[f.node("sub")], 1);
    EXPECT_EQ(effect[f.node("sub/deep")], 1);
    EXPECT_EQ(effect[f.node("sub/deep/z.txt")], 1);
    EXPECT_EQ(effect[f.node("docs/x.txt")], 0);
    EXPECT_EQ(effect[0], 0);
}

TEST(CleanupQueue, ReplacedAndForgottenScansKeepOnlyTheirMoves) {
    std::vector<UndoEntry> stack = {UndoQueued{{}, 1, 4}, UndoMoved{{}, 1}, UndoCleared{{3}, 2}, UndoUnqueued{1, 0, 5}};
    // Scan 1 becomes 9: its two queue edits go, its move is kept under the new id, and the entry
    // of scan 2 stays.
    repoint_undo_for_replaced_scan(stack, 1, 9);
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(std::get<UndoMoved>(stack[0]).scan_id, 9u);
    drop_queue_edits_of_scan(stack, 2);
    ASSERT_EQ(stack.size(), 1u);
}

TEST(CleanupQueue, QueueEditsFollowTheirNodesIntoARescannedTree) {
    CleanupFixture f;
    // A copy, because the scan's record is overwritten below and the remap still needs the old
    // nodes to match old indices to new ones.
    const auto old_nodes = f.scans[0].tree->nodes;
    const auto a = f.node("a.txt"), x = f.node("docs/x.txt"), z = f.node("sub/deep/z.txt"), docs = f.node("docs");
    // With z gone, the first entry loses z from its covered files, the second and third have
    // nothing left and are dropped, and the fourth keeps a; with the entry of scan 8 that leaves
    // three of five.
    std::vector<UndoEntry> stack = {UndoQueued{{x, z}, 7, docs}, UndoUnqueued{7, 0, z}, UndoCleared{{z}, 7},
                                    UndoCleared{{z, a}, 7}, UndoQueued{{a}, 8, a}};
    f.dir.write_file("root/big first.bin", std::string(200000, 'x'));  // shifts the indices
    std::filesystem::remove_all(f.root / "sub");
    f.scans[0] = f.scan(7);
    remap_undo_for_new_tree(stack, 7, old_nodes, f.scans[0].tree->nodes, f.root);
    // Had the indices stayed the same, entries that were never remapped would pass the checks
    // below.
    ASSERT_NE(f.node("docs"), docs);  // the indices did move
    ASSERT_EQ(stack.size(), 3u);
    const auto& queued = std::get<UndoQueued>(stack[0]);
    EXPECT_EQ(queued.node, f.node("docs"));
    EXPECT_EQ(queued.covered, std::vector<std::uint32_t>{f.node("docs/x.txt")});
    EXPECT_EQ(std::get<UndoCleared>(stack[1]).saved, std::vector<std::uint32_t>{f.node("a.txt")});
    EXPECT_EQ(std::get<UndoQueued>(stack[2]).node, a);  // another scan's entry is left alone
}

}  // namespace
}  // namespace qf
