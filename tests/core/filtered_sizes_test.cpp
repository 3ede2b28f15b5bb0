/*
 * Checks the table of sizes a filter leaves for each node of a scan tree. Random trees, filters
 * and removed marks go through compute_filtered_sizes_at and are compared with a slow sum written
 * independently here; small hand-made trees then pin down the exact limits. A further test holds
 * filtered_sizes_are_node_sizes, the shortcut that avoids computing a table, against the computed
 * one. The current time is passed in as NOW wherever a result depends on age.
 */
#include "core/filtered_sizes.h"

#include <gtest/gtest.h>

#include <random>

#include "core/tree_query.h"
#include "entry_builders.h"

namespace qf {
namespace {

using test::file;
using test::lump;
using test::space;

// A fixed time in seconds keeps the age limits exact. It fits into 32 bits, which the casts to
// mtime below rely on.
constexpr std::uint64_t NOW = 1'700'000'000;
constexpr std::uint32_t YEAR = 31'536'000;

// A value a leaf counts with, read straight off the filter's wording: a file keeps its size
// when it is large enough, of a chosen category and old enough; a lump only when neither
// categories nor a minimum are set and its newest file is old enough; space only unfiltered.
std::uint64_t leaf_value(const TreeNode& n, const Filter& f, bool show_hidden) {
    const bool filtering = !f.categories.empty() || f.min_size > 0 || f.age != AgeFilter::Any;
    // Indexed by the numeric value of AgeFilter, so the order must follow its enumerators. The
    // periods are 0, 30, 182, 365 and 730 days in seconds.
    const std::uint64_t period[] = {0, 2'592'000, 15'724'800, 31'536'000, 63'072'000};
    // Widening mtime to 64 bits first keeps the sum from wrapping. The limit is inclusive: a file
    // changed at NOW - YEAR gives exactly NOW under the one-year filter and counts as old enough.
    const bool old_enough = static_cast<std::uint64_t>(n.mtime) + period[static_cast<int>(f.age)] <= NOW;
    switch (n.kind) {
        case NodeKind::File: {
            // A category number above 7 is treated as category 0; random_folder plants such
            // numbers on purpose.
            const auto cat = static_cast<Category>(n.category > 7 ? 0 : n.category);
            const bool ok = n.size >= f.min_size && (f.categories.empty() || f.categories.count(cat) == 1) && old_enough;
            return ok ? n.size : 0;
        }
        case NodeKind::Lump: return (f.categories.empty() && f.min_size == 0 && old_enough) ? n.size : 0;
        case NodeKind::Space: return (show_hidden && !filtering) ? n.size : 0;
        default: return 0;
    }
}

// The list of marks may be shorter than the tree, or empty; nodes beyond its end count as present.
// Any non-zero value is a mark.
bool is_removed(std::span<const std::uint8_t> removed, std::uint32_t i) { return i < removed.size() && removed[i]; }

// Brute force: a node's value is the sum, over every leaf at or below it, of the leaf's value,
// counting a leaf only when no node from it up to (and including) the node is removed.
std::vector<std::uint64_t> brute_force(const ScanTree& tree, const Filter& f, std::span<const std::uint8_t> removed,
                                       bool show_hidden) {
    std::vector<std::uint64_t> out(tree.nodes.size(), 0);
    for (std::uint32_t node = 0; node < tree.nodes.size(); ++node) {
        for (std::uint32_t leaf = 0; leaf < tree.nodes.size(); ++leaf) {
            const TreeNode& l = tree.nodes[leaf];
            if (l.kind == NodeKind::Folder || l.kind == NodeKind::Locations) continue;
            bool reached = false, blocked = false;
            // The walk starts at the leaf itself and looks at a node's mark before it stops there,
            // so marks on both ends count, while a mark above the node has no effect on it.
            for (std::uint32_t at = leaf; at != NO_NODE; at = tree.nodes[at].parent) {
                blocked = blocked || is_removed(removed, at);
                if (at == node) {
                    reached = true;
                    break;
                }
            }
            if (reached && !blocked) out[node] += leaf_value(l, f, show_hidden);
        }
    }
    return out;
}

ScanEntry random_folder(std::mt19937_64& rng, int depth, std::string name) {
    // From depth 4 on the count is 0, which ends the recursion and also leaves empty folders in
    // the trees.
    std::uniform_int_distribution<int> count(0, depth > 3 ? 0 : 5);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<std::uint64_t> size(0, 3'000'000);
    // Ages reach up to three years, past the longest filter period of two, so every period has
    // files on both sides of it.
    std::uniform_int_distribution<std::uint32_t> age(0, 3 * YEAR);
    const char* exts[] = {".mp4", ".mp3", ".jpg", ".txt", ".zip", ".cpp", ".so", ".xyz", ""};
    std::vector<ScanEntry> children;
    const int n = count(rng);
    for (int i = 0; i < n; ++i) {
        const int k = kind(rng);
        const std::string child = name + "_" + std::to_string(i);
        // Of ten equally likely values, six make a file, two a folder, one a lump and one hidden
        // space.
        if (k < 6) {
            children.push_back(file(child + exts[rng() % 9], size(rng), static_cast<std::uint32_t>(NOW - age(rng))));
        } else if (k < 8) {
            children.push_back(random_folder(rng, depth + 1, child));
        } else if (k == 8) {
            children.push_back(lump(1 + rng() % 50, size(rng), static_cast<std::uint32_t>(NOW - age(rng))));
        } else {
            children.push_back(space("System & hidden space", size(rng)));
        }
    }
    // In about one folder in ten, the first child gets a category from 8 to 207, outside the known
    // range.
    if (rng() % 10 == 0 && !children.empty()) children.front().category = static_cast<std::uint8_t>(8 + rng() % 200);
    return make_folder_entry(std::move(name), std::move(children));
}

Filter random_filter(std::mt19937_64& rng) {
    Filter f;
    for (int c = 0; c < 8; ++c)
        if (rng() % 5 == 0) f.categories.insert(static_cast<Category>(c));
    // The double 0 makes "no minimum" come up in two of five filters. The largest value is one
    // below the biggest random size of 3,000,000, so it lets almost nothing through.
    const std::uint64_t minimums[] = {0, 0, 1, 1'000'000, 2'999'999};
    f.min_size = minimums[rng() % 5];
    f.age = static_cast<AgeFilter>(rng() % 5);
    return f;
}

TEST(FilteredSizes, MatchesBruteForceOnRandomTreesAndFilters) {
    // The fixed seed repeats the same rounds on every run with the same standard library, so a
    // reported round number can be replayed.
    std::mt19937_64 rng(20240611);
    for (int round = 0; round < 300; ++round) {
        const ScanTree tree = build_tree(random_folder(rng, 0, "/r"), 0);
        const Filter filter = random_filter(rng);
        // The length runs from 0 up to the number of nodes, so lists that end before the tree does
        // are covered too.
        std::vector<std::uint8_t> removed(rng() % (tree.nodes.size() + 1), 0);
        for (auto& mark : removed) mark = rng() % 6 == 0 ? static_cast<std::uint8_t>(1 + rng() % 255) : 0;
        const bool show_hidden = rng() % 2 == 0;
        EXPECT_EQ(compute_filtered_sizes_at(tree.nodes, filter, removed, show_hidden, NOW),
                  brute_force(tree, filter, removed, show_hidden))
            << "round " << round;
    }
}

// Hidden space has to be shown here, since the stored sizes of the folders include it.
TEST(FilteredSizes, NoFilterNothingRemovedEqualsStoredSizes) {
    std::mt19937_64 rng(7);
    for (int round = 0; round < 50; ++round) {
        const ScanTree tree = build_tree(random_folder(rng, 0, "/r"), 0);
        const auto sizes = compute_filtered_sizes_at(tree.nodes, Filter{}, {}, true, NOW);
        for (std::uint32_t i = 0; i < tree.nodes.size(); ++i) {
            const TreeNode& n = tree.nodes[i];
            if (n.kind == NodeKind::Folder && n.child_count == 0) continue;  // an empty folder shows nothing
            EXPECT_EQ(sizes[i], n.size) << i;
        }
    }
}

// The check that lets the nodes serve as the table answers yes exactly when the computed table
// equals the nodes' sizes: random trees with and without removed marks and hidden space shown,
// an empty folder given a size, a folder whose size is not its children's sum.
TEST(FilteredSizes, NodeSizesServeExactlyWhenTheyEqualTheTable) {
    std::mt19937_64 rng(99);
    int served = 0, refused = 0;
    const auto node_sizes = [](const ScanTree& tree) {
        std::vector<std::uint64_t> out;
        for (const TreeNode& n : tree.nodes) out.push_back(n.size);
        return out;
    };
    for (int round = 0; round < 400; ++round) {
        ScanTree tree = build_tree(random_folder(rng, 0, "/r"), 0);
        std::vector<std::uint8_t> removed;
        if (rng() % 3 == 0) {
            removed.assign(tree.nodes.size(), 0);
            for (auto& mark : removed) mark = rng() % 20 == 0 ? 1 : 0;
        }
        // Raising one node by 1 to 3 bytes breaks the sum at that node or at its parent. An empty
        // folder that gets a size this way differs from its computed 0.
        if (rng() % 8 == 0) tree.nodes[rng() % tree.nodes.size()].size += 1 + rng() % 3;  // sums no longer add up
        const bool show_hidden = rng() % 2 == 0;
        // The full computation decides what the right answer is, and the shortcut has to agree
        // with it in both directions.
        const bool equal =
            compute_filtered_sizes_at(tree.nodes, Filter{}, removed, show_hidden, NOW) == node_sizes(tree);
        EXPECT_EQ(filtered_sizes_are_node_sizes(tree.nodes, removed, show_hidden), equal) << "round " << round;
        (equal ? served : refused) += 1;
    }
    // Both answers must turn up often enough. Otherwise a shortcut that gave the same answer every
    // time could pass.
    EXPECT_GT(served, 40);
    EXPECT_GT(refused, 40);
    EXPECT_TRUE(filtered_sizes_are_node_sizes({}, {}, false));
}

// The root needs no column of its own, as its expected value is the sum of the four.
struct EdgeCase {
    const char* what;
    Filter filter;
    bool show_hidden;
    std::uint64_t expected_big, expected_small, expected_lump, expected_space;
};

TEST(FilteredSizes, EdgeTable) {
    // A file of exactly 1,000,000 bytes changed exactly a year before NOW, one a byte smaller
    // and a second younger, a lump whose newest file is exactly a year old, and hidden space.
    std::vector<ScanEntry> children;
    children.push_back(file("big.mp4", 1'000'000, static_cast<std::uint32_t>(NOW - YEAR)));
    children.push_back(file("small.txt", 999'999, static_cast<std::uint32_t>(NOW - YEAR + 1)));
    children.push_back(lump(4, 500, static_cast<std::uint32_t>(NOW - YEAR)));
    children.push_back(space("System & hidden space", 7'000));
    const ScanTree tree = build_tree(make_folder_entry("/", std::move(children)), 0);
    // Looks nodes up by name because their order in the tree need not be the order in which they
    // were added. A name that is not found gives NO_NODE, which must not be used as an index.
    const auto at = [&](const char* name) {
        for (std::uint32_t i = 0; i < tree.nodes.size(); ++i)
            if (tree.nodes[i].name == name) return i;
        return NO_NODE;
    };
    const std::uint32_t big = at("big.mp4"), small = at("small.txt"), lumped = at("smaller files"),
                        hidden = at("System & hidden space");
    // Under "older than a year" the big file and the lump land exactly on NOW and count, while the
    // small file ends at NOW + 1 and does not, so the root shows 1,000,500. Any active filter
    // takes out the hidden space, even with show_hidden set.
    const std::vector<EdgeCase> cases = {
        {"no filter, hidden off", {}, false, 1'000'000, 999'999, 500, 0},
        {"no filter, hidden on", {}, true, 1'000'000, 999'999, 500, 7'000},
        {"minimum 1 MB", {{}, 1'000'000, AgeFilter::Any}, true, 1'000'000, 0, 0, 0},
        {"video only", {{Category::Video}, 0, AgeFilter::Any}, true, 1'000'000, 0, 0, 0},
        {"documents only", {{Category::Documents}, 0, AgeFilter::Any}, true, 0, 999'999, 0, 0},
        {"older than a year", {{}, 0, AgeFilter::Year}, true, 1'000'000, 0, 500, 0},
        {"older than two years", {{}, 0, AgeFilter::TwoYears}, true, 0, 0, 0, 0},
        {"older than a month", {{}, 0, AgeFilter::Month}, true, 1'000'000, 999'999, 500, 0},
    };
    for (const EdgeCase& c : cases) {
        const auto sizes = compute_filtered_sizes_at(tree.nodes, c.filter, {}, c.show_hidden, NOW);
        EXPECT_EQ(sizes[big], c.expected_big) << c.what;
        EXPECT_EQ(sizes[small], c.expected_small) << c.what;
        EXPECT_EQ(sizes[lumped], c.expected_lump) << c.what;
        EXPECT_EQ(sizes[hidden], c.expected_space) << c.what;
        EXPECT_EQ(sizes[0], c.expected_big + c.expected_small + c.expected_lump + c.expected_space) << c.what;
    }
}

// The stored root size is 35. The mark on "gone" takes its 30 bytes out of itself and of the root,
// which leaves 5, but "b" below it keeps its own 20.
TEST(FilteredSizes, RemovedFolderKeepsItsChildrenButLeavesItsParent) {
    const ScanTree tree = build_tree(
        make_folder_entry("/", {make_folder_entry("gone", {file("a", 10), file("b", 20)}), file("c", 5)}), 0);
    // Paths are given relative to the root, without a leading slash.
    const std::uint32_t gone = *find_node_by_path(tree.nodes, "gone");
    std::vector<std::uint8_t> removed(tree.nodes.size(), 0);
    removed[gone] = 1;
    const auto sizes = compute_filtered_sizes_at(tree.nodes, Filter{}, removed, true, NOW);
    EXPECT_EQ(sizes[0], 5u);
    EXPECT_EQ(sizes[gone], 0u);
    EXPECT_EQ(sizes[*find_node_by_path(tree.nodes, "gone/b")], 20u);
}

// Uses the variant that takes no time argument.
TEST(FilteredSizes, EmptyListGivesEmptyResult) {
    EXPECT_TRUE(compute_filtered_sizes(std::vector<TreeNode>{}, Filter{}, {}, true).empty());
}

// Each part is set alone, so none of the three can be left out of the check unnoticed.
TEST(Filter, ActiveWhenAnyPartIsSet) {
    EXPECT_FALSE(is_active(Filter{}));
    EXPECT_TRUE(is_active(Filter{{}, 0, AgeFilter::Month}));
    EXPECT_TRUE(is_active(Filter{{}, 1, AgeFilter::Any}));
    EXPECT_TRUE(is_active(Filter{{Category::Other}, 0, AgeFilter::Any}));
}

}  // namespace
}  // namespace qf
