// Files the scan folded into "smaller files" lumps: found by listing the folder on disk,
// compared like any file, and grafted into a rebuilt tree as nodes of their own.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "core/entry_builders.h"
#include "core/tree_edit.h"
#include "core/tree_query.h"
#include "dupe_fixtures.h"
#include "dupes/search_job.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

namespace fs = std::filesystem;
using test::contents;
using test::write_bytes;

// docs: big.bin as a node, small1.bin, small2.bin and a FIFO in its lump; solo: only.bin as
// its lump's one file; other: copy.bin as a node; skip: a removed folder with a copy.
struct LumpFixture {
    test::TempDir tmp;
    fs::path root = tmp.path / "root";
    ScanTree tree;
    // One flag per tree node, by node index, so it is sized only after the tree is built.
    std::vector<std::uint8_t> removed;

    LumpFixture() {
        // These same bytes go into small1.bin, only.bin and both copy.bin files, which makes them
        // the one set of duplicates.
        const std::string a = contents(3'000, 1);
        write_bytes(root / "docs" / "big.bin", contents(300'000, 2));
        write_bytes(root / "docs" / "small1.bin", a);
        // As long as small1.bin but with other bytes, so size alone would pair them and only a
        // comparison of contents keeps this file out of the group.
        write_bytes(root / "docs" / "small2.bin", contents(3'000, 3));
        ::mkfifo((root / "docs" / "pipe").c_str(), 0600);
        write_bytes(root / "solo" / "only.bin", a);
        write_bytes(root / "other" / "copy.bin", a);
        write_bytes(root / "skip" / "copy.bin", a);
        std::vector<ScanEntry> docs;
        // Tree sizes are rounded up to whole 4,096-byte blocks: 300,000 bytes need 74 blocks,
        // which is 303,104.
        docs.push_back(test::file("big.bin", 303'104));
        // The lump counts three entries, the two small files and the FIFO, but its 8,192 bytes are
        // one block for each of the two files. The tree keeps no names for them, so a search has
        // to list docs on disk to find them.
        docs.push_back(test::lump(3, 8'192));
        std::vector<ScanEntry> solo;
        solo.push_back(test::lump(1, 4'096));
        std::vector<ScanEntry> other;
        other.push_back(test::file("copy.bin", 4'096));
        std::vector<ScanEntry> skip;
        skip.push_back(test::file("copy.bin", 4'096));
        std::vector<ScanEntry> top;
        top.push_back(make_folder_entry("docs", std::move(docs)));
        top.push_back(make_folder_entry("solo", std::move(solo)));
        top.push_back(make_folder_entry("other", std::move(other)));
        top.push_back(make_folder_entry("skip", std::move(skip)));
        tree = build_tree(make_folder_entry(root.native(), std::move(top)), 16);
        removed.assign(tree.nodes.size(), 0);
        // Only the folder's own node is flagged, not the copy.bin below it, so the search has to
        // leave out the whole subtree of a removed folder.
        removed[*find_node_by_path(tree.nodes, "skip")] = 1;
    }
};

// Runs the search, then grafts its outcome. The group must join copies from both sources:
// other/copy.bin comes from a tree node, the other two from listing their folders on disk.
TEST(LumpedFolders, CopiesFoundOnDiskAreGroupedAndGraftedIntoTheTree) {
    LumpFixture f;
    DupeHashCache cache;
    test::SearchRun run;
    DupeSearchRequest request;
    request.removed_flags = f.removed;
    test::run_search(run, f.tree, cache, request);
    ASSERT_TRUE(run.outcome);
    ASSERT_EQ(run.outcome->groups.size(), 1u);
    const DuplicateGroup& g = run.outcome->groups[0];
    // Copies stand in path order, which fixes the indexes used below: 0 is docs, 1 is other, 2 is
    // solo. skip/copy.bin has the same bytes and is still on disk, but its folder is flagged as
    // removed.
    EXPECT_EQ(test::group_paths(g, f.root), "docs/small1.bin other/copy.bin solo/only.bin");
    EXPECT_TRUE(g.copies[0].listed_from_disk);
    EXPECT_FALSE(g.copies[1].listed_from_disk);
    EXPECT_TRUE(g.copies[2].listed_from_disk);

    // The flags must be those of the tree passed with them, since they are looked up by node
    // index. The result is a new tree with its own numbering, so nodes are found again by path.
    const auto rebuilt = graft_listed_copies(f.tree, f.removed, *run.outcome);
    ASSERT_TRUE(rebuilt);
    const auto& nodes = rebuilt->nodes;
    EXPECT_TRUE(find_node_by_path(nodes, "docs/small1.bin"));
    EXPECT_TRUE(find_node_by_path(nodes, "solo/only.bin"));
    EXPECT_FALSE(find_node_by_path(nodes, "skip"));  // removed nodes stay out
    // Walks the folder's children, which lie side by side from first_child, and gives the count of
    // its first lump, or 0 when it has none. The folder itself must exist, as the lookup is
    // dereferenced unchecked.
    const auto lump_in = [&](const char* folder) {
        const TreeNode& n = nodes[*find_node_by_path(nodes, folder)];
        for (std::uint32_t k = 0; k < n.child_count; ++k)
            if (nodes[n.first_child + k].kind == NodeKind::Lump) return lump_count(nodes[n.first_child + k]);
        return std::uint64_t{0};
    };
    // The lump held 3 and small1.bin left it, so small2.bin and the FIFO remain.
    EXPECT_EQ(lump_in("docs"), 2u);  // one file fewer
    EXPECT_EQ(lump_in("solo"), 0u);  // its only file became a node: the lump is gone
}

// Runs the thread's entry function as the program would, with all it needs handed over in one
// struct and the answer coming back through a channel.
TEST(LumpedFolders, TheSearchThreadSendsTheOutcomeAndTheRebuiltTree) {
    LumpFixture f;
    auto [sender, receiver] = make_channel<DupeSearchResult>();
    DupeSearchInputs inputs;
    inputs.sender = std::move(sender);
    inputs.removed_flags = f.removed;
    // The fixture's tree is moved from here on, so the checks below use only the rebuilt tree in
    // the result.
    inputs.tree = std::make_shared<const ScanTree>(std::move(f.tree));
    inputs.hash_cache = std::make_shared<DupeHashCache>();
    inputs.progress = std::make_shared<DupeProgress>();
    inputs.processor_count = 16;
    // A second owner of the progress, taken before the inputs are moved into the thread, so the
    // last stage can still be read after the worker has ended.
    auto progress = inputs.progress;
    std::thread worker(run_duplicate_search, std::move(inputs));
    // Joining first means the result is already in the channel, so try_recv, which does not wait,
    // is enough.
    worker.join();
    auto result = receiver.try_recv();
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->outcome);
    EXPECT_EQ(result->outcome->groups.size(), 1u);
    ASSERT_TRUE(result->rebuilt_tree);
    EXPECT_TRUE(find_node_by_path(result->rebuilt_tree->nodes, "solo/only.bin"));
    EXPECT_EQ(progress->stage.load(), STAGE_FINISHING);

    // No copy from disk: no rebuilt tree.
    EXPECT_FALSE(graft_listed_copies(*result->rebuilt_tree, {}, DupeOutcome{}));
}

// Carries the test's arguments through the single void pointer that the child's function takes.
// The tree is only borrowed and must outlive the call.
struct LockedListing {
    const ScanTree* tree = nullptr;
    fs::path root;
};

// In a child that cannot read the locked folder: its listing fails, is counted, and the root
// probe finds the disk still there.
int list_locked(void* arg) {
    // Each check returns a code of its own, so the number the parent sees tells which one failed;
    // 0 means that all held.
    const auto& l = *static_cast<LockedListing*>(arg);
    DupeProgress progress;
    RootProbe probe;
    // The probe is tied to this progress and must be set up before the listing, which may use it
    // to ask whether the root is still there.
    init_root_probe(probe, l.root, progress, mono_now());
    const auto listing = list_candidates(*l.tree, 0, l.root, {}, 0, false, {}, progress, probe);
    if (!listing) return 10;
    if (listing->unreadable != 1) return 11;
    if (progress.disconnected.load()) return 12;
    if (listing->entries.size() != 1) return 13;  // open/ok.bin, from the tree
    return 0;
}

TEST(LumpedFolders, AFolderThatCannotBeListedIsCountedAndTheSearchGoesOn) {
    test::TempDir tmp;
    // Opens the temporary folder to other users; otherwise the unprivileged child might not reach
    // root at all, and the test would fail for the wrong reason.
    fs::permissions(tmp.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    const fs::path root = tmp.path / "root";
    write_bytes(root / "locked" / "hidden.bin", contents(100, 1));
    write_bytes(root / "open" / "ok.bin", contents(100, 1));
    // Locked only after hidden.bin is written. A privileged user could read the folder in spite of
    // its mode, which is why the listing runs in an unprivileged child.
    fs::permissions(root / "locked", fs::perms::none);
    std::vector<ScanEntry> locked;
    // The lump is what sends the listing to the disk for this folder; open has a plain file node
    // and no lump, so its entry comes from the tree.
    locked.push_back(test::lump(1, 4'096));
    std::vector<ScanEntry> open;
    open.push_back(test::file("ok.bin", 4'096));
    std::vector<ScanEntry> top;
    top.push_back(make_folder_entry("locked", std::move(locked)));
    top.push_back(make_folder_entry("open", std::move(open)));
    const ScanTree tree = build_tree(make_folder_entry(root.native(), std::move(top)), 8);
    LockedListing arg{&tree, root};
    EXPECT_EQ(test::run_as_unprivileged_child(list_locked, &arg), 0);
}

}  // namespace
}  // namespace qf
