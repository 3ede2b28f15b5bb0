/*
 * Tests turning a node tree back into scan entries, with chosen nodes left out, and editing an
 * entry tree by path. The usual route is to take sample_scan, run one operation, feed the result
 * to build_tree and check the new tree against the old. Whole trees are compared through by_path,
 * because a rebuild sorts again and may give a node another index while its path stays the same.
 * build_tree takes its entry as an rvalue, so a test that still needs the entries afterwards
 * passes a copy, ScanEntry(root).
 */
#include "core/tree_edit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "core/category.h"
#include "entry_builders.h"
#include "core/tree_query.h"

namespace qf {
namespace {

using test::file;
using test::lump;

// Every folder and file of a tree by its path, with its size, file count and kind.
std::map<std::string, std::tuple<std::uint64_t, std::uint64_t, NodeKind>> by_path(const ScanTree& tree) {
    std::map<std::string, std::tuple<std::uint64_t, std::uint64_t, NodeKind>> out;
    for (std::uint32_t i = 0; i < tree.nodes.size(); ++i) {
        const TreeNode& n = tree.nodes[i];
        const auto path = node_path(tree.nodes, i);
        // A lump has no path of its own, so its key is the parent's path plus its name in angle
        // brackets, such as "/data/home/photos/<smaller files>". This needs a parent that has a
        // path, and two lumps in one folder would share a key and overwrite each other.
        const std::string key = path ? path->native() : node_path(tree.nodes, n.parent)->native() + "/<" + n.name + ">";
        out[key] = {n.size, n.files, n.kind};
    }
    return out;
}

// Sizes the tests rely on: photos is 400 + 300 + 300 = 1000, home is 10'000'000'000 + 1000 + 50 =
// 10'000'001'050, and the root adds 7 for top.bin. disk.img is larger than 32 bits can hold, so a
// sum cut to 32 bits would show.
ScanEntry sample_scan() {
    std::vector<ScanEntry> photos;
    photos.push_back(file("a.jpg", 400, 10));
    photos.push_back(file("b.jpg", 300, 20));
    photos.push_back(lump(3, 300));
    std::vector<ScanEntry> big;
    big.push_back(file("disk.img", 10'000'000'000ull, 30));
    std::vector<ScanEntry> home;
    home.push_back(make_folder_entry("photos", std::move(photos)));
    home.push_back(make_folder_entry("big", std::move(big)));
    home.push_back(file("notes.txt", 50, 40));
    std::vector<ScanEntry> top;
    top.push_back(make_folder_entry("home", std::move(home)));
    top.push_back(file("top.bin", 7, 50));
    return make_folder_entry("/data", std::move(top));
}

std::vector<std::string> parts(std::initializer_list<const char*> names) { return {names.begin(), names.end()}; }

TEST(NodeToEntry, UnmarkedTreeCopiesEveryNode) {
    const ScanTree tree = build_tree(sample_scan(), 0);
    // An empty mask marks nothing as removed, so the copy has to match in full.
    const ScanTree copy = build_tree(node_to_entry(tree.nodes, {}, 0), 0);
    EXPECT_EQ(by_path(copy), by_path(tree));
    // The top table holds node indices, so its equality also shows that the rebuilt nodes landed
    // in the same order.
    EXPECT_EQ(copy.top_table, tree.top_table);
}

TEST(NodeToEntry, RemovedNodesLeaveTheirSubtreeAndSize) {
    const ScanTree tree = build_tree(sample_scan(), 0);
    std::vector<std::uint8_t> removed(tree.nodes.size(), 0);
    const std::uint32_t big = *find_node_by_path(tree.nodes, "home/big");
    removed[big] = 1;
    // Sorted breadth-first, big is node 3 and disk.img node 6. The mask now ends after index 3, so
    // disk.img itself counts as present and can only vanish because its folder does.
    removed.resize(big + 1);  // indices past the mask count as present
    const ScanEntry entry = node_to_entry(tree.nodes, removed, 0);
    const ScanTree rebuilt = build_tree(ScanEntry(entry), 0);
    EXPECT_FALSE(find_node_by_path(rebuilt.nodes, "home/big"));
    EXPECT_FALSE(find_node_by_path(rebuilt.nodes, "home/big/disk.img"));
    // The entry's own size must already be reduced before any rebuild. The next check shows that
    // build_tree then arrives at the same sum.
    EXPECT_EQ(entry.size, tree.nodes[0].size - 10'000'000'000ull);
    EXPECT_EQ(rebuilt.nodes[0].size, entry.size);
    EXPECT_TRUE(find_node_by_path(rebuilt.nodes, "home/photos/b.jpg"));
}

TEST(NodeToEntry, FolderWhoseOnlyChildIsRemovedBecomesEmpty) {
    const ScanTree tree = build_tree(make_folder_entry("/r", {file("only", 99)}), 0);
    // Index 0 is the root and index 1 is "only", the single child.
    const std::vector<std::uint8_t> removed = {0, 1};
    const ScanEntry entry = node_to_entry(tree.nodes, removed, 0);
    EXPECT_TRUE(entry.children.empty());
    EXPECT_EQ(entry.size, 0u);
}

TEST(TakeNodeEntry, MovesTheWholeTreeOutUnchanged) {
    ScanTree tree = build_tree(sample_scan(), 0);
    // The map has to be made before node_slots takes the nodes away.
    const auto before = by_path(tree);
    NodeSlots slots = node_slots(std::move(tree.nodes));
    const ScanTree again = build_tree(take_node_entry(slots, 0), 0);
    EXPECT_EQ(by_path(again), before);
}

TEST(TakeNodeEntryDeathTest, SecondVisitEndsTheProgram) {
    ScanTree tree = build_tree(sample_scan(), 0);
    // Node 2 is top.bin: the root's children are home at 1 and top.bin at 2, larger size first.
    // Taking it once is allowed and the second time must abort with the message below.
    NodeSlots slots = node_slots(std::move(tree.nodes));
    (void)take_node_entry(slots, 2);
    EXPECT_DEATH((void)take_node_entry(slots, 2), "node visited once");
}

TEST(TakeFromLump, FilesComeOutOfTheLumpKeepingTheSums) {
    ScanEntry root = sample_scan();
    const std::uint64_t total = root.size;
    ASSERT_TRUE(take_from_lump(root, parts({"home", "photos", "c.jpg"}), file("c.jpg", 100)));
    // The new file's 100 bytes were already counted inside the lump, so no folder total may move.
    EXPECT_EQ(root.size, total);
    ScanTree tree = build_tree(ScanEntry(root), 0);
    const auto c = find_node_by_path(tree.nodes, "home/photos/c.jpg");
    ASSERT_TRUE(c);
    // photos and lumped point into tree.nodes, so neither may be used once tree is assigned again
    // further down.
    const TreeNode& photos = tree.nodes[tree.nodes[*c].parent];
    EXPECT_EQ(photos.size, 1000u);
    EXPECT_EQ(photos.files, 5u);  // 3 files, one of them out of the lump of 3, which now stands for 2
    const TreeNode* lumped = nullptr;
    for (std::uint32_t i = 0; i < photos.child_count; ++i)
        if (tree.nodes[photos.first_child + i].kind == NodeKind::Lump) lumped = &tree.nodes[photos.first_child + i];
    ASSERT_NE(lumped, nullptr);
    EXPECT_EQ(lump_count(*lumped), 2u);
    // The lump started as 3 files of 300 bytes; c.jpg took one file and 100 bytes.
    EXPECT_EQ(lumped->size, 200u);

    // The lump goes from 2 files and 200 bytes to 1 and 50 with d.jpg, then to nothing with e.jpg.
    ASSERT_TRUE(take_from_lump(root, parts({"home", "photos", "d.jpg"}), file("d.jpg", 150)));
    ASSERT_TRUE(take_from_lump(root, parts({"home", "photos", "e.jpg"}), file("e.jpg", 50)));
    EXPECT_EQ(root.size, total);
    tree = build_tree(std::move(root), 0);
    const std::uint32_t p = *find_node_by_path(tree.nodes, "home/photos");
    // The five children are a.jpg, b.jpg, c.jpg, d.jpg and e.jpg.
    EXPECT_EQ(tree.nodes[p].child_count, 5u);  // the lump of one file is gone
    EXPECT_EQ(tree.nodes[p].files, 5u);
    for (std::uint32_t i = 0; i < tree.nodes[p].child_count; ++i)
        EXPECT_NE(tree.nodes[tree.nodes[p].first_child + i].kind, NodeKind::Lump);
}

TEST(TakeFromLump, RefusalsChangeNothing) {
    // A path that take_from_lump has to refuse, with the reason printed when the check fails.
    struct Case {
        std::vector<std::string> path;
        const char* why;
    };
    const std::vector<Case> cases = {
        {{}, "empty path"},
        {parts({"home", "photos", "a.jpg"}), "already a file of that name"},
        {parts({"home", "missing", "z.jpg"}), "folder on the way missing"},
        {parts({"home", "notes.txt", "z.jpg"}), "a file is not a folder on the way"},
        {parts({"home", "big", "z.jpg"}), "folder without a lump"},
        {parts({"home", "big", "disk.img", "z"}), "file in the middle"},
    };
    for (const Case& c : cases) {
        // A fresh tree for each case keeps a change made by one refused call from reaching the
        // next.
        ScanEntry root = sample_scan();
        const auto before = by_path(build_tree(ScanEntry(root), 0));
        EXPECT_FALSE(take_from_lump(root, c.path, file("z.jpg", 1))) << c.why;
        EXPECT_EQ(by_path(build_tree(std::move(root), 0)), before) << c.why;
    }
}

TEST(GraftEntry, RescannedFolderReplacesTheOldOneAndKeepsEveryOtherNode) {
    ScanEntry root = sample_scan();
    const auto before = by_path(build_tree(ScanEntry(root), 0));
    ScanEntry rescanned = make_folder_entry("big", {file("disk.img", 4'000'000'000ull), file("new.iso", 5)});
    ASSERT_TRUE(graft_entry(root, parts({"home", "big"}), std::move(rescanned), false));
    const auto after = by_path(build_tree(std::move(root), 0));

    // The old folder held 10'000'000'000 bytes and the new one holds 4'000'000'000 + 5, so the
    // folders above lose 5'999'999'995.
    const std::uint64_t drop = 10'000'000'000ull - 4'000'000'005ull;
    for (const auto& [path, value] : before) {
        // The replaced folder and its contents are meant to differ; they are checked after the
        // loop.
        if (path.starts_with("/data/home/big")) continue;
        ASSERT_TRUE(after.contains(path)) << path;
        auto [size, files, kind] = value;
        if (path == "/data" || path == "/data/home") {
            size -= drop;
            // big went from one file to two.
            files += 1;
        }
        EXPECT_EQ(after.at(path), std::make_tuple(size, files, kind)) << path;
    }
    EXPECT_EQ(std::get<0>(after.at("/data/home/big/disk.img")), 4'000'000'000ull);
    EXPECT_TRUE(after.contains("/data/home/big/new.iso"));
    // Only new.iso is an added path, since disk.img exists on both sides.
    EXPECT_EQ(after.size(), before.size() + 1);
}

TEST(GraftEntry, MissingTargetIsAppendedOnlyWhenAllowed) {
    ScanEntry root = sample_scan();
    EXPECT_FALSE(graft_entry(root, parts({"home", "restored.txt"}), file("restored.txt", 11), false));
    // Permission to append covers the last name only; a missing folder on the way is still a
    // refusal.
    EXPECT_FALSE(graft_entry(root, parts({"nowhere", "restored.txt"}), file("restored.txt", 11), true));
    const std::uint64_t total = root.size;
    ASSERT_TRUE(graft_entry(root, parts({"home", "restored.txt"}), file("restored.txt", 11), true));
    EXPECT_EQ(root.size, total + 11);
    const ScanTree tree = build_tree(std::move(root), 0);
    const auto at = find_node_by_path(tree.nodes, "home/restored.txt");
    ASSERT_TRUE(at);
    // home's 10'000'001'050 plus 11. As a fixed number it would also expose a refused call above
    // that had changed home's size.
    EXPECT_EQ(tree.nodes[tree.nodes[*at].parent].size, 10'000'001'061ull);
}

}  // namespace
}  // namespace qf
