/*
 * Tests the read-only questions asked of a built tree: a node's path, the node at a path, its
 * label, its ancestors, whether it lies inside listed nodes, and its largest files. The shared
 * fixture is awkward_tree, whose names hold invalid UTF-8, backslashes, spaces and leading dots.
 * Tests look nodes up by name with index_of instead of writing indices down, because build_tree
 * orders siblings by size and a changed fixture would shift them.
 */
#include "core/tree_query.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/category.h"
#include "entry_builders.h"
#include "core/path_compare.h"

// Its own namespace: test files are compiled in batches (tests/CMakeLists.txt), and its helpers'
// names are also used by other files' helpers.
namespace qf::tree_query_test {
namespace {

using ::testing::ElementsAre;

using test::file;
using test::lump;
using test::space;

// Names a Linux file system allows but a text-minded path rule would trip over.
ScanTree awkward_tree(std::string root) {
    // Sizes fall from b.txt to the lump, so the order inside "a" is fixed: 40, 30, 20, 5. The
    // top-files test depends on it.
    std::vector<ScanEntry> inner;
    inner.push_back(file("b.txt", 40));
    inner.push_back(file("bad\xff\xfe.bin", 30));
    inner.push_back(file("back\\slash", 20));
    inner.push_back(lump(3, 5));
    std::vector<ScanEntry> top;
    top.push_back(make_folder_entry("a", std::move(inner)));
    top.push_back(make_folder_entry("dir\\with\\backslashes", {file("x", 7)}));
    // A folder name of two bytes that are no valid UTF-8, and "..data", which begins like a parent
    // reference but is an ordinary name.
    top.push_back(make_folder_entry("\x80\xc3", {file("\xc3(", 9), file("..data", 2)}));
    top.push_back(make_folder_entry("empty", {}));
    top.push_back(file(" spaced name ", 3));
    top.push_back(space(std::string(SPACE_NODE_NAME), 100));
    return build_tree(make_folder_entry(std::move(root), std::move(top)), 0);
}

// Returns the first match in node order, so a name must be unique in the tree to be looked up this
// way. A missing name fails the test and yields NO_NODE, which is no usable index.
std::uint32_t index_of(const ScanTree& tree, std::string_view name) {
    for (std::uint32_t i = 0; i < tree.nodes.size(); ++i)
        if (tree.nodes[i].name == name) return i;
    ADD_FAILURE() << "no node named " << name;
    return NO_NODE;
}

TEST(NodePath, EveryFolderAndFileRoundTripsThroughItsPath) {
    // The three roots differ in how a child has to be joined: "/" and "/srv/data/" already end in
    // a slash, "/srv/data" does not.
    for (const std::string root : {"/", "/srv/data", "/srv/data/"}) {
        const ScanTree tree = awkward_tree(root);
        int with_path = 0;
        for (std::uint32_t i = 0; i < tree.nodes.size(); ++i) {
            const auto path = node_path(tree.nodes, i);
            const NodeKind kind = tree.nodes[i].kind;
            // These kinds stand for no single place on disk, so they must have no path at all.
            if (kind == NodeKind::Lump || kind == NodeKind::Space) {
                EXPECT_FALSE(path) << i;
                continue;
            }
            ASSERT_TRUE(path) << i;
            ++with_path;
            // find_node_by_path takes a path relative to the root, so the absolute path from
            // node_path is cut back first. For the root itself the lookup must come back to index
            // 0.
            const auto relative = path_below(*path, root);
            ASSERT_TRUE(relative) << path->native();
            EXPECT_EQ(find_node_by_path(tree.nodes, *relative), i) << path->native();
        }
        // The tree has 14 nodes, and all but the lump and the space node have a path. The count
        // keeps the loop from passing when paths are missing.
        EXPECT_EQ(with_path, 12);
    }
}

TEST(NodePath, JoinsWithOneSlashBelowTheRoot) {
    const ScanTree at_root = awkward_tree("/");
    EXPECT_EQ(node_path(at_root.nodes, 0), std::filesystem::path("/"));
    EXPECT_EQ(node_path(at_root.nodes, index_of(at_root, "b.txt")), std::filesystem::path("/a/b.txt"));
    const ScanTree deeper = awkward_tree("/srv/data");
    // The backslash has to stay inside the last name and not become a separator.
    EXPECT_EQ(node_path(deeper.nodes, index_of(deeper, "back\\slash")),
              std::filesystem::path("/srv/data/a/back\\slash"));
}

TEST(NodePath, LocationsTreeStartsAtTheScannedFolder) {
    // The entry is filled by hand because its kind is Locations; its children are folders named by
    // their full paths.
    ScanEntry locations;
    locations.kind = NodeKind::Locations;
    locations.name = "2 locations";
    locations.children.push_back(make_folder_entry("/home/ann", {file("notes.txt", 5)}));
    locations.children.push_back(make_folder_entry("/srv", {file("db", 50)}));
    const ScanTree tree = build_tree(std::move(locations), 0);
    // A locations root is only a heading over several scanned folders, so it has no path and adds
    // nothing to the paths below it.
    EXPECT_FALSE(node_path(tree.nodes, 0));
    EXPECT_EQ(node_path(tree.nodes, index_of(tree, "notes.txt")), std::filesystem::path("/home/ann/notes.txt"));
    EXPECT_EQ(node_path(tree.nodes, index_of(tree, "/srv")), std::filesystem::path("/srv"));
}

TEST(FindNodeByPath, LookupTable) {
    const ScanTree tree = awkward_tree("/r");
    const std::uint32_t a = index_of(tree, "a");
    const std::uint32_t b = index_of(tree, "b.txt");
    // A path to look up and the index it must give, or nullopt for no match.
    struct Case {
        std::string path;
        std::optional<std::uint32_t> expected;
    };
    // Empty parts and "." fall away, so "a//b.txt/" and "./a/./b.txt" both reach b. Names compare
    // by exact case, and the lump and space nodes can't be reached by name although both are in
    // the tree.
    const std::vector<Case> cases = {
        {"", 0u},
        {".", 0u},
        {"a/b.txt", b},
        {"a//b.txt/", b},
        {"./a/./b.txt", b},
        {"a/../b.txt", b},  // ".." is skipped, not resolved
        {"A/b.txt", std::nullopt},
        {"a\\b.txt", std::nullopt},  // a backslash is part of a Linux name
        {"a/smaller files", std::nullopt},
        {"System & hidden space", std::nullopt},
        {"a/b.txt/deeper", std::nullopt},
        {"missing", std::nullopt},
        {"a", a},
    };
    for (const Case& c : cases) EXPECT_EQ(find_node_by_path(tree.nodes, c.path), c.expected) << c.path;
}

TEST(NodeLabel, ChoosesTheTextByKind) {
    ScanEntry locations;
    locations.kind = NodeKind::Locations;
    locations.name = "1 locations";
    // Two lumps in one folder have the same name and differ only in their count, so the count must
    // come from the node.
    locations.children.push_back(make_folder_entry("/x", {lump(1500, 10), lump(1, 1)}));
    locations.children.push_back(make_folder_entry("/y", {make_folder_entry("Temp", {}, UNREADABLE_MARK)}));
    // Two nodes of the space kind with different names: only the one called SPACE_NODE_NAME gets
    // the fixed text, the other shows its own name.
    locations.children.push_back(make_folder_entry("/z", {space(std::string(SPACE_NODE_NAME), 4),
                                                          space("Purgeable space", 3), file("f", 1)}));
    const ScanTree tree = build_tree(std::move(locations), 0);

    // The shortest name that passes is " locations" itself (10 bytes).
    ScanEntry bare;
    bare.kind = NodeKind::Locations;
    bare.name = " locations";
    EXPECT_EQ(node_label_text(build_tree(std::move(bare), 0).nodes, 0).form, LabelForm::Counted);

    const NodeLabel root = node_label_text(tree.nodes, 0);
    EXPECT_EQ(root.form, LabelForm::Counted);
    EXPECT_EQ(root.key, "tree.locations");
    // The name says 1, yet there are three children: /x, /y and /z.
    EXPECT_EQ(root.count, 3u);  // the children, not the number in the name

    std::vector<std::pair<LabelForm, std::string>> seen;
    // Starts at 1 because the root was checked above. Key, count and name are joined into one
    // string so that a label can be matched whole; an unused key is empty and an unused count is
    // 0.
    for (std::uint32_t i = 1; i < tree.nodes.size(); ++i) {
        const NodeLabel label = node_label_text(tree.nodes, i);
        seen.emplace_back(label.form, std::string(label.key) + "|" + std::to_string(label.count) + "|" +
                                          std::string(label.name));
    }
    // Unordered, because the position of a node depends on the sizes and is not the point here.
    EXPECT_THAT(seen, ::testing::UnorderedElementsAre(
                          std::pair{LabelForm::Name, std::string("|0|/x")},
                          std::pair{LabelForm::Name, std::string("|0|/y")},
                          std::pair{LabelForm::Name, std::string("|0|/z")},
                          std::pair{LabelForm::Counted, std::string("tree.smaller_files|1500|smaller files")},
                          std::pair{LabelForm::Counted, std::string("tree.smaller_files|1|smaller files")},
                          std::pair{LabelForm::Named, std::string("tree.unreadable|0|Temp")},
                          std::pair{LabelForm::Fixed, std::string("tree.hidden|0|System & hidden space")},
                          std::pair{LabelForm::Name, std::string("|0|Purgeable space")},
                          std::pair{LabelForm::Name, std::string("|0|f")}));
}

TEST(NodeLabel, LocationsNodeWithAnotherNameShowsItsName) {
    // "locations" lacks the leading space, "my locations!" goes on after the word, and "2
    // Locations" has a capital letter. Each misses the ending " locations", so the plain name is
    // shown.
    for (const std::string name : {"locations", "my locations!", "2 Locations"}) {
        ScanEntry root;
        root.kind = NodeKind::Locations;
        root.name = name;
        root.children.push_back(make_folder_entry("/x", {}));
        const ScanTree tree = build_tree(std::move(root), 0);
        EXPECT_EQ(node_label_text(tree.nodes, 0).form, LabelForm::Name) << name;
    }
}

TEST(Ancestors, RootFirstNodeLast) {
    const ScanTree tree = awkward_tree("/r");
    const std::uint32_t a = index_of(tree, "a");
    const std::uint32_t b = index_of(tree, "b.txt");
    // The node itself belongs to the list, so the root's list is just the root.
    EXPECT_THAT(ancestors(tree.nodes, 0), ElementsAre(0u));
    EXPECT_THAT(ancestors(tree.nodes, b), ElementsAre(0u, a, b));
}

TEST(Containment, ListedNodesAndTheirInsides) {
    const ScanTree tree = awkward_tree("/r");
    const std::uint32_t a = index_of(tree, "a");
    const std::uint32_t b = index_of(tree, "b.txt");
    const std::uint32_t x = index_of(tree, "x");
    const std::vector<std::uint32_t> none;
    // An empty list contains nothing.
    EXPECT_FALSE(is_within_any(none, tree.nodes, b));
    EXPECT_TRUE(is_within_any(std::vector<std::uint32_t>{b}, tree.nodes, b));
    EXPECT_TRUE(is_within_any(std::vector<std::uint32_t>{x, a}, tree.nodes, b));
    // The test only goes upwards: a listed child such as b does not make its parent a count as
    // inside.
    EXPECT_FALSE(is_within_any(std::vector<std::uint32_t>{x, b}, tree.nodes, a));
    EXPECT_TRUE(is_within_any(std::vector<std::uint32_t>{0}, tree.nodes, x));
    // The opposite question: which listed nodes lie in the given node, itself included. x is
    // dropped because it sits in another folder.
    EXPECT_THAT(ids_within_node(std::vector<std::uint32_t>{x, a, b}, tree.nodes, a), ElementsAre(a, b));
    EXPECT_THAT(ids_within_node(std::vector<std::uint32_t>{x, a, b}, tree.nodes, b), ElementsAre(b));
    EXPECT_THAT(ids_within_node(std::vector<std::uint32_t>{b, x}, tree.nodes, 0), ElementsAre(b, x));
}

TEST(TopFiles, FolderRowAndFileView) {
    const ScanTree tree = awkward_tree("/r");
    const TopRow row = top_files_of(tree, index_of(tree, "a"));
    // The folder has four children, but the lump is not a file and takes no slot.
    ASSERT_EQ(row.count, 3u);
    EXPECT_EQ(tree.nodes[row.slots[0]].name, "b.txt");
    EXPECT_EQ(tree.nodes[row.slots[2]].name, "back\\slash");
    // A file has no top row of its own, so the answer is an empty row, not an error.
    EXPECT_EQ(top_files_of(tree, index_of(tree, "b.txt")).count, 0u);
}

TEST(NodeAtDeathTest, IndexOutsideTheTreeEndsTheProgram) {
    const ScanTree tree = awkward_tree("/r");
    // The node count is one past the last valid index, the smallest index that must be refused.
    EXPECT_DEATH(node_path(tree.nodes, static_cast<std::uint32_t>(tree.nodes.size())), "node index out of range");
}

}  // namespace
}  // namespace qf::tree_query_test
