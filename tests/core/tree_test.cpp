/*
 * Tests how build_tree turns nested scan entries into a flat breadth-first node list with summed
 * sizes, counts and times and a table of the largest files below each container. expect_invariants
 * recomputes the structure of any built tree, and brute_top_sizes finds the largest files by a
 * full walk to compare with the table. Both are run over small fixed shapes, random trees and wide
 * trees, while the other tests pin single rules with exact numbers. The last test rebuilds a large
 * tree with a simple queue and compares it node by node.
 */
#include "core/tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "entry_builders.h"

namespace qf {
namespace {

// Sets the time on the folder entry itself, which lets tests show that build_tree does not keep
// it: a container's time comes from its children.
ScanEntry folder(std::string name, std::vector<ScanEntry> children, std::uint32_t mtime = 0) {
    ScanEntry e = make_folder_entry(std::move(name), std::move(children));
    e.mtime = mtime;
    return e;
}

using test::file;
using test::lump;

ScanEntry space(std::uint64_t size) { return test::space(std::string(SPACE_NODE_NAME), size); }

std::vector<std::string> child_names(const ScanTree& t, std::uint32_t n) {
    std::vector<std::string> names;
    // Siblings sit next to each other, so first_child and child_count are enough to walk them.
    for (std::uint32_t c = 0; c < t.nodes[n].child_count; ++c) names.push_back(t.nodes[t.nodes[n].first_child + c].name.str());
    return names;
}

// Every structural promise of a built tree, checked from scratch.
void expect_invariants(const ScanTree& t) {
    // The ASSERT macros need a function returning void and leave only this function; the calling
    // test goes on after a failure.
    ASSERT_FALSE(t.nodes.empty());
    EXPECT_EQ(t.nodes[0].parent, NO_NODE);
    // The root is node 0, so the first run of children starts at 1. If the root has 3 children,
    // the next parent that has any must start its run at 4.
    std::uint32_t expected_next_first = 1;
    std::uint32_t ordinals = 0;
    for (std::uint32_t i = 0; i < t.nodes.size(); ++i) {
        const TreeNode& n = t.nodes[i];
        if (i > 0) {
            // A parent stands before its children, so one backward pass over the list can add
            // children into parents.
            ASSERT_LT(n.parent, i);
            const TreeNode& p = t.nodes[n.parent];
            EXPECT_GE(i, p.first_child);
            EXPECT_LT(i, p.first_child + p.child_count);
        }
        // NO_NODE marks a node without children, and nothing else may carry it.
        EXPECT_EQ(n.first_child == NO_NODE, n.child_count == 0) << i;
        if (n.child_count > 0) {
            // Breadth-first: children runs follow each other in parent order.
            EXPECT_EQ(n.first_child, expected_next_first) << i;
            expected_next_first += n.child_count;
            std::uint64_t size = 0, files = 0;
            std::uint32_t newest = 0, folders = 0;
            for (std::uint32_t c = n.first_child; c < n.first_child + n.child_count; ++c) {
                const TreeNode& ch = t.nodes[c];
                EXPECT_EQ(ch.parent, i);
                if (c > n.first_child) {
                    const TreeNode& prev = t.nodes[c - 1];
                    // Larger sizes come first and equal sizes go by name. The comparison is <=
                    // because random trees can hold siblings alike in both size and name.
                    EXPECT_TRUE(prev.size > ch.size || (prev.size == ch.size && prev.name <= ch.name))
                        << prev.name << " before " << ch.name;
                }
                size += ch.size;
                files += ch.files;
                newest = std::max(newest, ch.mtime);
                // Only real folders count here; files, lumps and space nodes do not.
                folders += ch.kind == NodeKind::Folder ? 1 : 0;
            }
            EXPECT_EQ(n.folder_children, folders);
            // The sums are compared only where children exist. An empty folder keeps a size of its
            // own, which ChildlessRoots checks.
            if (is_container(n.kind)) {
                EXPECT_EQ(n.size, size) << i;
                EXPECT_EQ(n.files, files) << i;
                EXPECT_EQ(n.mtime, newest) << i;
            }
        }
        if (is_container(n.kind)) {
            // Containers are numbered 0, 1, 2 and so on in node order, skipping other kinds. After
            // the loop the counter equals the number of containers.
            EXPECT_EQ(n.folder_ordinal, ordinals++) << i;
        } else {
            EXPECT_EQ(n.folder_ordinal, NO_NODE);
        }
        if (n.kind == NodeKind::File) {
            EXPECT_EQ(n.files, 1u);
        }
        if (n.kind == NodeKind::Lump) {
            EXPECT_EQ(n.files, lump_count(n));
        }
    }
    // One row of TOP_FILES slots for each container, so the rows and the ordinals have to agree in
    // number.
    EXPECT_EQ(t.top_table.size(), ordinals * TOP_FILES);
}

// The ten largest files of a subtree, by brute force (ties may straddle the cut: compare sizes).
std::vector<std::uint64_t> brute_top_sizes(const ScanTree& t, std::uint32_t n) {
    std::vector<std::uint64_t> sizes;
    std::vector<std::uint32_t> stack{n};
    while (!stack.empty()) {
        const std::uint32_t i = stack.back();
        stack.pop_back();
        const TreeNode& node = t.nodes[i];
        // The start node is left out, so a file never appears in its own list.
        if (node.kind == NodeKind::File && i != n) sizes.push_back(node.size);
        if (is_container(node.kind))
            for (std::uint32_t c = 0; c < node.child_count; ++c) stack.push_back(node.first_child + c);
    }
    // Sorting through reverse iterators puts the largest size first.
    std::sort(sizes.rbegin(), sizes.rend());
    if (sizes.size() > TOP_FILES) sizes.resize(TOP_FILES);
    return sizes;
}

std::vector<std::uint64_t> top_sizes(const ScanTree& t, std::uint32_t n) {
    std::vector<std::uint64_t> sizes;
    const TopRow row = top_files_of(t, n);
    // Slots from row.count on hold no file and must not be used as indices.
    for (std::size_t s = 0; s < row.count; ++s) sizes.push_back(t.nodes[row.slots[s]].size);
    return sizes;
}

// A named tree given as a function, so that each use gets a fresh entry tree that build_tree can
// consume. The lambdas capture nothing, which lets them convert to a plain function pointer.
struct Shape {
    const char* what;
    ScanEntry (*make)();
};

const Shape SHAPES[] = {
    {"single file root", [] { return folder("/r", {file("a", 1)}); }},
    {"equal sizes by name bytes",
     [] { return folder("/r", {file("a", 5), file("B", 5), file("abc", 5), file("ab", 5), file("big", 9)}); }},
    {"nested folders",
     [] {
         // Times must climb through two levels: y takes 30 from y1, x takes 30 from y over its own
         // file's 10, and the root ends with 30.
         return folder("/r", {folder("x", {file("x1", 3, 10), folder("y", {file("y1", 7, 30), file("y2", 1, 5)})}),
                              file("r1", 4, 20), folder("empty", {})});
     }},
    {"lump and space",
     [] { return folder("/", {lump(500, 1000, 7), space(5000), folder("d", {file("f", 1)})}); }},
    {"locations root",
     [] {
         // The only shape with a root that is not a folder. It still gets ordinal 0 and sums, like
         // a folder.
         ScanEntry root;
         root.kind = NodeKind::Locations;
         root.name = "2 locations";
         root.children.push_back(folder("/a", {file("1", 10)}));
         root.children.push_back(folder("/b", {file("2", 20), file("3", 1)}));
         return root;
     }},
    {"many files",
     [] {
         std::vector<ScanEntry> files;
         // Sizes run through 0 to 22 and then repeat, for example 14 for both i = 1 and i = 24.
         // The folder therefore has more files than slots, with equal sizes among them.
         for (int i = 0; i < 40; ++i) files.push_back(file("f" + std::to_string(i), static_cast<std::uint64_t>((i * 37) % 23)));
         return folder("/r", {folder("a", std::move(files)), file("z", 11)});
     }},
};

TEST(BuildTree, InvariantsHoldForEveryShape) {
    for (const Shape& shape : SHAPES) {
        SCOPED_TRACE(shape.what);
        // The second argument sizes the node list ahead. Most shapes need more than 4 nodes, so
        // this also covers a guess that is too small.
        ScanTree t = build_tree(shape.make(), 4);
        expect_invariants(t);
        for (std::uint32_t i = 0; i < t.nodes.size(); ++i)
            if (is_container(t.nodes[i].kind)) {
                EXPECT_EQ(top_sizes(t, i), brute_top_sizes(t, i)) << i;
            }
    }
}

TEST(BuildTree, RandomTreesKeepTheInvariants) {
    // The fixed seed gives the same trees on each run of a build, so a failure can be repeated.
    std::mt19937 rng(1234);
    for (int round = 0; round < 30; ++round) {
        // A std::function held in a named variable, captured by reference, lets the lambda call
        // itself.
        std::function<ScanEntry(int)> make = [&](int depth) {
            std::vector<ScanEntry> children;
            const int n = static_cast<int>(rng() % 8);
            for (int i = 0; i < n; ++i) {
                // At depth 4 the first condition fails and only files are made, which bounds the
                // recursion. Five names and six sizes make full ties between siblings common.
                if (depth < 4 && rng() % 3 == 0)
                    children.push_back(make(depth + 1));
                else
                    children.push_back(file(std::string(1, static_cast<char>('a' + rng() % 5)), rng() % 6, rng() % 100));
            }
            return folder("d", std::move(children));
        };
        ScanTree t = build_tree(make(0), 1);
        expect_invariants(t);
        for (std::uint32_t i = 0; i < t.nodes.size(); ++i)
            if (is_container(t.nodes[i].kind)) {
                EXPECT_EQ(top_sizes(t, i), brute_top_sizes(t, i));
            }
    }
}

// Levels wide enough to be placed by several threads at once, children given unsorted.
TEST(BuildTree, WideLevelsKeepTheInvariants) {
    std::mt19937 rng(99);
    std::vector<ScanEntry> top;
    for (int a = 0; a < 300; ++a) {
        std::vector<ScanEntry> mids;
        // The first pass always holds and b never gets past 3, so there are one to four of these
        // folders.
        for (int b = 0; b < 1 + static_cast<int>(rng() % 4); ++b) {
            std::vector<ScanEntry> files;
            for (int f = 0; f < static_cast<int>(rng() % 30); ++f)
                files.push_back(file("f" + std::to_string(rng() % 50), rng() % 1000, rng() % 5000));
            mids.push_back(folder("m" + std::to_string(b), std::move(files)));
        }
        // A file beside the folders makes the level mixed, so sorting has to move entries with and
        // without children past each other.
        mids.push_back(file("loose", rng() % 2000));
        top.push_back(folder("t" + std::to_string(a), std::move(mids)));
    }
    ScanTree t = build_tree(folder("/wide", std::move(top)), 10);
    expect_invariants(t);
    for (std::uint32_t i = 0; i < t.nodes.size(); ++i) {
        if (is_container(t.nodes[i].kind)) {
            EXPECT_EQ(top_sizes(t, i), brute_top_sizes(t, i));
        }
    }
}

TEST(BuildTree, EqualSizesSortByNameBytes) {
    ScanTree t = build_tree(folder("/r", {file("a", 5), file("abc", 5), file("B", 5), file("ab", 5)}), 0);
    // "B" is byte 0x42 and "a" is 0x61, so capitals come first. A name that is the start of
    // another comes before it.
    EXPECT_EQ(child_names(t, 0), (std::vector<std::string>{"B", "a", "ab", "abc"}));
}

// The sort compares the first 8 name bytes as one word and the rest only on a tie: names that
// share those bytes, names that are prefixes of others, bytes above 0x7F and long names kept
// outside the entry all come out as the byte-wise order says, and nested children move along.
TEST(SortChildren, GivesTheEntryOrderWhateverTheNamesShare) {
    // The "file_000" names agree in their first 8 bytes and "file_000" is exactly that long, so
    // only the later bytes or the length decide. "abcdefgg" and "abcdefgh" already differ in the
    // eighth byte. The size 1ull << 40 has only zeros in its low 32 bits, so a comparison cut to
    // 32 bits would put "x" among the empty files.
    const std::vector<std::pair<std::string, std::uint64_t>> table = {
        {"file_000123.txt", 7},      {"file_000124.txt", 7},     {"file_00012", 7},
        {"file_000", 7},             {"file_00", 7},             {"file_000123.txt.bak.long", 7},
        {"\xC3\xA9t\xC3\xA9", 7}, {"Zed", 7},                 {"a", 9},
        {"a_very_long_name_kept_outside_the_entry_1", 7}, {"a_very_long_name_kept_outside_the_entry_0", 7},
        {"smaller files", 0},        {"b", 0},                   {"abcdefgh", 7},
        {"abcdefghi", 7},            {"abcdefgg", 7},            {"x", 1ull << 40},
    };
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        std::vector<ScanEntry> children;
        for (const auto& [name, size] : table) children.push_back(file(name, size));
        children.push_back(folder("sub", {file("inside", 7)}));
        // A new input order each round, so that a correct result can't come from the order of the
        // table.
        std::shuffle(children.begin(), children.end(), rng);
        std::vector<std::pair<std::uint64_t, std::string>> expected;
        // Copied out before sort_children runs, so the expected order is worked out apart from it.
        for (const ScanEntry& c : children) expected.emplace_back(c.size, c.name.str());
        std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
            if (a.first != b.first) return a.first > b.first;
            return std::lexicographical_compare(a.second.begin(), a.second.end(), b.second.begin(), b.second.end(),
                                                [](char x, char y) {
                                                    // Plain char may be signed, and 0xC3 would then be
                                                    // negative and sort before the ASCII letters.
                                                    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
                                                });
        });
        sort_children(children);
        std::vector<std::pair<std::uint64_t, std::string>> got;
        for (const ScanEntry& c : children) got.emplace_back(c.size, c.name.str());
        ASSERT_EQ(got, expected) << "round " << round;
        const auto sub = std::find_if(children.begin(), children.end(), [](const ScanEntry& c) { return c.name == "sub"; });
        ASSERT_NE(sub, children.end());
        // The folder's child must still be with it after the entry has been moved around.
        ASSERT_EQ(sub->children.size(), 1u);
        EXPECT_EQ(sub->children[0].name, "inside");
    }
}

TEST(BuildTree, ChildlessRoots) {
    ScanEntry f = folder("/r", {});
    f.size = 4096;
    f.mtime = 99;
    ScanTree t = build_tree(std::move(f), 0);
    ASSERT_EQ(t.nodes.size(), 1u);
    EXPECT_EQ(t.nodes[0].size, 4096u);  // an empty folder keeps its own size
    EXPECT_EQ(t.nodes[0].files, 0u);
    // The 99 set above is dropped, since no child gives the folder a time.
    EXPECT_EQ(t.nodes[0].mtime, 0u);
    // Even an empty folder has a full row, with NO_NODE in the slots it can't fill.
    EXPECT_EQ(t.top_table, std::vector<std::uint32_t>(TOP_FILES, NO_NODE));

    ScanEntry loc;
    loc.kind = NodeKind::Locations;
    loc.name = "0 locations";
    loc.size = 77;
    ScanTree l = build_tree(std::move(loc), 0);
    EXPECT_EQ(l.nodes[0].size, 0u);  // a locations root always takes the sum
    EXPECT_EQ(l.nodes[0].folder_ordinal, 0u);
}

// The candidates are 3 files directly in the root, 6 in one folder and 5 in the other. The four
// that fall out are 102, 101, 100 and 1, so a merge has to mix all three sources and drop from two
// of them.
TEST(BuildTree, TopRowTakesTheTenLargestOfFourteenCandidates) {
    std::vector<ScanEntry> six, five;
    for (int i = 0; i < 6; ++i) six.push_back(file("s" + std::to_string(i), 100 + static_cast<std::uint64_t>(i)));
    for (int i = 0; i < 5; ++i) five.push_back(file("f" + std::to_string(i), 200 + static_cast<std::uint64_t>(i)));
    ScanTree t = build_tree(folder("/r", {file("d1", 1), file("d2", 300), file("d3", 150), folder("six", std::move(six)),
                                          folder("five", std::move(five))}),
                            0);
    EXPECT_EQ(top_sizes(t, 0),
              (std::vector<std::uint64_t>{300, 204, 203, 202, 201, 200, 150, 105, 104, 103}));
}

TEST(BuildTree, LumpAndSpaceCountButAreNoTopCandidates) {
    ScanTree t = build_tree(folder("/r", {lump(500, 1000), space(5000)}), 0);
    EXPECT_EQ(top_files_of(t, 0).count, 0u);
    // The lump adds its 500 files and the space node none, yet the size takes both: 1000 + 5000.
    EXPECT_EQ(t.nodes[0].files, 500u);
    EXPECT_EQ(t.nodes[0].size, 6000u);
}

TEST(BuildTree, EmptySubFolderHasTimeZeroAndAddsNoTime) {
    ScanTree t = build_tree(folder("/r", {folder("empty", {}, 5000), file("f", 1, 10)}), 0);
    // "f" has size 1 and the empty folder 0, so the folder is the second child. The name is
    // asserted first in case that order changes.
    const auto& empty = t.nodes[t.nodes[0].first_child + 1];
    ASSERT_EQ(empty.name, "empty");
    EXPECT_EQ(empty.mtime, 0u);
    // The 5000 given to the empty folder must not win over the file's 10.
    EXPECT_EQ(t.nodes[0].mtime, 10u);
}

TEST(BuildTree, CapacityShrinksOnlyWhenAnEighthIsUnused) {
    // n counts nodes, so one is left for the root and n - 1 files are made.
    const auto with_files = [](int n) {
        std::vector<ScanEntry> files;
        for (int i = 0; i < n - 1; ++i) files.push_back(file("f" + std::to_string(i), 1));
        return folder("/r", std::move(files));
    };
    // With 90 of 100 used, 10 are spare, less than an eighth (12.5), and the memory stays. With 80
    // used, 20 are spare and the list shrinks to fit.
    EXPECT_EQ(build_tree(with_files(90), 100).nodes.capacity(), 100u);
    EXPECT_EQ(build_tree(with_files(80), 100).nodes.capacity(), 80u);
}

TEST(BuildTree, UnreadableFoldersAreCounted) {
    ScanEntry bad = folder("bad", {});
    bad.category = UNREADABLE_MARK;
    ScanEntry loc;
    loc.kind = NodeKind::Locations;
    loc.name = "1 locations";
    loc.category = UNREADABLE_MARK;  // only folders count
    loc.children.push_back(folder("/a", {std::move(bad), file("x", 1)}));
    ScanTree t = build_tree(std::move(loc), 0);
    // Two entries carry the mark, the folder "bad" and the locations root, and only the folder is
    // counted. The separate field unreadable is left at 0 by the build.
    EXPECT_EQ(t.unreadable_nodes, 1u);
    EXPECT_EQ(t.unreadable, 0u);
    EXPECT_FALSE(t.disconnected);
}

TEST(BuildTree, NamesKeepTheirExactBytes) {
    // Two bytes that are no valid UTF-8, a backslash and a line break: the name must pass through
    // without being repaired or escaped.
    const std::string odd = std::string("bad\xff\xfe name\\with\nnewline");
    ScanTree t = build_tree(folder("/r", {file(odd, 1)}), 0);
    EXPECT_EQ(t.nodes[1].name, odd);
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

// Work item of the reference build: a node's child entries, not yet pushed.
struct PendingChildren {
    std::vector<ScanEntry> children;
    // The parent's place in the node list. An index stays valid when the list grows and moves its
    // memory, where a pointer would not.
    std::uint32_t node = NO_NODE;
};

// Fills `node` from `entry` (its name moved out). Its children, if any, start at
// `next_child`, and a Locations or Folder node takes the next ordinal; both counters advance.
void fill_node(TreeNode& node, ScanEntry& entry, std::uint32_t parent, std::uint32_t& next_child,
               std::uint32_t& ordinal_counter) {
    const auto child_count = static_cast<std::uint32_t>(entry.children.size());
    node.kind = entry.kind;
    node.name = std::move(entry.name);
    node.size = entry.size;
    // A container gets 0 files here and nothing adds its children up later, so these nodes lack
    // the sums that build_tree makes.
    node.files = entry.kind == NodeKind::Lump ? entry.lump_count : entry.kind == NodeKind::File ? 1 : 0;
    node.parent = parent;
    // The run is reserved before the children exist. With next_child at 1 and three children, the
    // node gets first_child 1 and the next parent starts at 4.
    node.first_child = child_count > 0 ? next_child : NO_NODE;
    node.child_count = child_count;
    node.folder_children = static_cast<std::uint32_t>(std::count_if(
        entry.children.begin(), entry.children.end(), [](const ScanEntry& c) { return c.kind == NodeKind::Folder; }));
    node.folder_ordinal = is_container(entry.kind) ? ordinal_counter++ : NO_NODE;
    node.mtime = entry.mtime;
    node.category = entry.category;
    next_child += child_count;
}

std::optional<PendingChildren> push_tree_node(std::uint32_t& ordinal_counter, std::vector<TreeNode>& nodes,
                                              ScanEntry&& entry, std::uint32_t parent,
                                              std::uint32_t& next_child) {
    // Read before the node is added, so it is the index the new node will have.
    const auto index = static_cast<std::uint32_t>(nodes.size());
    fill_node(nodes.emplace_back(), entry, parent, next_child, ordinal_counter);
    // fill_node has taken the name but left the children, so they can still be tested and moved
    // here. Without children there is nothing to queue.
    if (entry.children.empty()) return std::nullopt;
    return PendingChildren{std::move(entry.children), index};
}

// A tree made in many waves through the node list's memory, with a folder whose run has a
// mapping of its own, gives node for node what the plain first-in first-out queue of
// push_tree_node, one node at a time, gives.
TEST(BuildTree, NodesMadeInWavesMatchTheQueueBuild) {
    std::mt19937 rng(7);
    std::vector<ScanEntry> top;
    for (int a = 0; a < 120; ++a) {
        std::vector<ScanEntry> mids;
        for (int b = 0; b < 6; ++b) {
            std::vector<ScanEntry> files;
            // Up to 249 files in each of the 720 middle folders, about 125 on average, so roughly
            // 90'000 files besides the 30'000 in the single large folder.
            const int count = static_cast<int>(rng() % 250);
            for (int f = 0; f < count; ++f)
                files.push_back(file("file name number " + std::to_string(rng() % 100000), rng() % 5000, rng() % 9));
            mids.push_back(folder("mid folder " + std::to_string(b), std::move(files)));
        }
        top.push_back(folder("t" + std::to_string(a), std::move(mids)));
    }
    std::vector<ScanEntry> many;
    for (int f = 0; f < 30'000; ++f) many.push_back(file("n" + std::to_string(f), rng() % 5000, rng() % 9));
    top.push_back(folder("many files", std::move(many)));
    // Kept const and copied for both builds, since each of them consumes its entries.
    const ScanEntry root = folder("/waves", std::move(top));

    std::vector<TreeNode> expected;
    // The root takes index 0, so the first child has index 1.
    std::uint32_t ordinal = 0, next_child = 1;
    std::deque<PendingChildren> queue;
    if (auto item = push_tree_node(ordinal, expected, ScanEntry(root), NO_NODE, next_child)) queue.push_back(std::move(*item));
    while (!queue.empty()) {
        // Moved out before pop_front destroys the queue's element.
        PendingChildren item = std::move(queue.front());
        queue.pop_front();
        // Sorting comes before pushing because the push order fixes the indices. First-in
        // first-out then makes the runs land exactly where fill_node reserved them.
        sort_children(item.children);
        for (ScanEntry& child : item.children)
            if (auto more = push_tree_node(ordinal, expected, std::move(child), item.node, next_child))
                queue.push_back(std::move(*more));
    }

    const ScanTree t = build_tree(ScanEntry(root), expected.size());
    // Guards the test itself: a smaller random tree might no longer reach the wide paths it is
    // meant to cover.
    ASSERT_GT(t.nodes.size(), 110'000u);
    ASSERT_EQ(t.nodes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TreeNode& a = t.nodes[i];
        const TreeNode& b = expected[i];
        // ASSERT stops at the first difference; one shifted node would otherwise report a failure
        // for nearly all that follow.
        ASSERT_EQ(a.name, b.name) << i;
        ASSERT_EQ(a.kind, b.kind) << i;
        ASSERT_EQ(a.parent, b.parent) << i;
        ASSERT_EQ(a.first_child, b.first_child) << i;
        ASSERT_EQ(a.child_count, b.child_count) << i;
        ASSERT_EQ(a.folder_ordinal, b.folder_ordinal) << i;
        // The reference does no summing, so only file sizes are compared here. The container sums
        // are left to expect_invariants below.
        if (a.kind == NodeKind::File) {
            ASSERT_EQ(a.size, b.size) << i;
        }
    }
    expect_invariants(t);
}

}  // namespace
}  // namespace qf
