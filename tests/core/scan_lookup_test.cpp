/*
 * Checks how a path is matched to a folder in one of several scans, how a node is carried over
 * from an old tree to a rebuilt one, and how unreadable folders are walked and summarised. The
 * trees are built in memory from entries, and record wraps each one with its root so that it looks
 * like a finished scan. The lookup tests share open_scans, whose two scans overlap but disagree on
 * some folders. The unreadable tests share one tree, walked item by item with
 * next_unreadable_folder and summarised with unreadable_folders.
 */
#include "core/scan_lookup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/tree_query.h"
#include "entry_builders.h"

namespace qf {
namespace {

using test::file;
using ::testing::ElementsAre;

// The root text is needed twice, so it is copied into the target before it is moved into the
// entry's name; the other order would leave the target with a moved-from string. The name the
// entry came with is overwritten, so callers pass an empty one.
ScanRecord record(std::string root, ScanEntry entry) {
    ScanRecord r;
    r.target.root = root;
    entry.name = std::move(root);
    r.tree = std::make_shared<const ScanTree>(build_tree(std::move(entry), 0));
    return r;
}

// A scan of "/" that knows /home/ann/Photos and /home/ann/old (gone since), and a later
// scan of /home/ann that knows Photos and new (made after the first scan).
std::vector<ScanRecord> open_scans() {
    // The order of the pushes is part of the data: index 0 is the scan of "/" and index 1 the scan
    // of /home/ann, and the tests name scans by these numbers.
    std::vector<ScanRecord> scans;
    scans.push_back(record(
        "/", make_folder_entry("", {make_folder_entry("home", {make_folder_entry("ann", {
                                                                   make_folder_entry("Photos", {file("p.jpg", 5)}),
                                                                   make_folder_entry("old", {file("o", 1)}),
                                                                   file("notes.txt", 3),
                                                               })}),
                                    make_folder_entry("usr", {file("u", 70)})})));
    scans.push_back(record("/home/ann", make_folder_entry("", {make_folder_entry("Photos", {file("p.jpg", 5)}),
                                                               make_folder_entry("new", {file("n", 9)}),
                                                               file("notes.txt", 3)})));
    return scans;
}

struct LookupCase {
    std::string path;
    // Index into open_scans, or nullopt when no scan should answer; the other expectations of such
    // a case are not looked at.
    std::optional<std::size_t> scan;
    // True when the path is the scan's own root, which must give a RootMatch; false when it lies
    // below, which must give an InsideMatch.
    bool root;
    std::string node_name;  // the found node's name
};

TEST(FindScanForPath, DeepestRootWins) {
    const auto scans = open_scans();
    // /home/ann/old lies under both roots. Scan 1 has the deeper root but no such folder, so the
    // answer falls back to scan 0. notes.txt is in both trees and still finds nothing, because
    // only folders match.
    const std::vector<LookupCase> cases = {
        {"/home/ann", 1, true, "/home/ann"},
        {"/home/ann/", 1, true, "/home/ann"},
        {"/", 0, true, "/"},
        {"/home/ann/Photos", 1, false, "Photos"},
        {"/home/ann/./Photos/", 1, false, "Photos"},
        {"/usr", 0, false, "usr"},
        {"/home/ann/old", 0, false, "old"},  // the deeper scan lacks it
        {"/home/ann/new", 1, false, "new"},
        {"/home/ann/notes.txt", std::nullopt, false, ""},  // a file
        {"/home/ann/photos", std::nullopt, false, ""},     // case counts
        {"/srv", std::nullopt, false, ""},
    };
    for (const LookupCase& c : cases) {
        const auto match = find_scan_for_path(scans, c.path);
        // Presence is settled first, so that *c.scan below is read only when it holds a value.
        ASSERT_EQ(match.has_value(), c.scan.has_value()) << c.path;
        if (!match) continue;
        EXPECT_EQ(match->scan, *c.scan) << c.path;
        // A node index means something only in the tree of the scan named by the same match.
        const ScanTree& tree = *scans[match->scan].tree;
        EXPECT_EQ(tree.nodes[match->node].name, c.node_name) << c.path;
        EXPECT_EQ(std::holds_alternative<RootMatch>(match->detail), c.root) << c.path;
        if (const auto* inside = std::get_if<InsideMatch>(&match->detail)) {
            EXPECT_EQ(inside->size, tree.nodes[match->node].size) << c.path;
            EXPECT_EQ(inside->files, tree.nodes[match->node].files) << c.path;
        } else {
            // Addresses are compared: the match must share the scan's tree, and an equal copy
            // would not do.
            EXPECT_EQ(std::get<RootMatch>(match->detail).tree.get(), &tree) << c.path;
        }
    }
    EXPECT_FALSE(find_scan_for_path({}, "/"));
}

// After the pushes the roots are "/", "/home/ann", "/home/ann", "/" at 0 to 3. Ties go to the
// lower index, so /home/ann/new gives 1 and not 2, and /usr gives 0 and not 3.
TEST(FindScanForPath, EqualRootsAnswerFromTheFirst) {
    auto scans = open_scans();
    scans.push_back(scans[1]);
    scans.push_back(scans[0]);
    EXPECT_EQ(find_scan_for_path(scans, "/home/ann")->scan, 1u);
    EXPECT_EQ(find_scan_for_path(scans, "/home/ann/new")->scan, 1u);
    EXPECT_EQ(find_scan_for_path(scans, "/usr")->scan, 0u);
}

TEST(FindNodeForPath, FollowsItemsByPath) {
    const auto scans = open_scans();
    const auto& old_nodes = scans[1].tree->nodes;
    // The rebuilt tree lacks new and gains big, so an index from the old tree cannot simply be
    // reused in it.
    ScanRecord rebuilt = record("/home/ann", make_folder_entry("", {make_folder_entry("Photos", {file("p.jpg", 5)}),
                                                                    file("notes.txt", 3), file("big", 100)}));
    const auto& new_nodes = rebuilt.tree->nodes;
    // Both helpers dereference the result at once, so the relative path must exist in the tree it
    // is looked up in.
    const auto old_at = [&](const char* rel) { return *find_node_by_path(old_nodes, rel); };
    const auto new_at = [&](const char* rel) { return *find_node_by_path(new_nodes, rel); };
    EXPECT_EQ(find_node_for_path(old_nodes, new_nodes, "/home/ann", 0), 0u);
    EXPECT_EQ(find_node_for_path(old_nodes, new_nodes, "/home/ann", old_at("Photos/p.jpg")), new_at("Photos/p.jpg"));
    EXPECT_EQ(find_node_for_path(old_nodes, new_nodes, "/home/ann", old_at("notes.txt")), new_at("notes.txt"));
    EXPECT_FALSE(find_node_for_path(old_nodes, new_nodes, "/home/ann", old_at("new")));
    EXPECT_FALSE(find_node_for_path(old_nodes, new_nodes, "/srv", old_at("notes.txt")));
    // The node count is one past the last valid index and must be answered with nothing.
    EXPECT_FALSE(find_node_for_path(old_nodes, new_nodes, "/home/ann", static_cast<std::uint32_t>(old_nodes.size())));
}

// Both trees are built from equal entries, so an item that is not found can only be one that has
// no path to look for. The loop starts at 1 to leave out the root.
TEST(FindNodeForPath, LumpHasNoPath) {
    const ScanRecord before = record("/r", make_folder_entry("", {test::lump(4, 40), file("a", 1)}));
    const ScanRecord after = record("/r", make_folder_entry("", {test::lump(4, 40), file("a", 1)}));
    for (std::uint32_t i = 1; i < before.tree->nodes.size(); ++i) {
        const bool is_lump = before.tree->nodes[i].kind == NodeKind::Lump;
        EXPECT_EQ(find_node_for_path(before.tree->nodes, after.tree->nodes, "/r", i).has_value(), !is_lump);
    }
}

ScanEntry unreadable(std::string name) { return make_folder_entry(std::move(name), {}, UNREADABLE_MARK); }

// Holds six marked folders. Documents2 is readable itself and only starts like Documents, so its
// child Old must not be taken for a part of Documents. The name X\xff is not valid UTF-8.
ScanTree unreadable_tree() {
    return build_tree(
        make_folder_entry(
            "/",
            {make_folder_entry("home", {make_folder_entry("ann", {unreadable("Documents"), unreadable("Desktop"),
                                                                  unreadable("Music"),
                                                                  make_folder_entry("Documents2", {unreadable("Old")}),
                                                                  make_folder_entry(".local", {make_folder_entry(
                                                                      "share", {unreadable("X\xff")})})})}),
             make_folder_entry("var", {unreadable("tmp")})}),
        0);
}

TEST(UnreadableFolders, PrivateHomeFoldersFirstThenDepthThenPath) {
    const ScanTree tree = unreadable_tree();
    // The walk's cursor: each call moves it on, so it must start at 0 and be kept between calls.
    std::size_t position = 0;
    const std::optional<std::filesystem::path> home = "/home/ann/";
    std::vector<UnreadableItem> items;
    while (auto item = next_unreadable_folder(tree.nodes, position, home)) items.push_back(*item);
    ASSERT_EQ(items.size(), 6u);

    const UnreadableSummary summary = unreadable_folders(tree, home);
    EXPECT_THAT(summary.shown, ElementsAre("~/Desktop", "~/Documents", "~/Music"));
    // Six items less the three shown leaves 3.
    EXPECT_EQ(summary.more, 3u);

    // Without a home, depth decides first: /var/tmp has depth 3 and the folders in /home/ann have
    // 4. Among those the path decides, so Desktop and Documents are shown and Music is only
    // counted.
    const UnreadableSummary no_home = unreadable_folders(tree, std::nullopt);
    EXPECT_THAT(no_home.shown, ElementsAre("/var/tmp", "/home/ann/Desktop", "/home/ann/Documents"));
    EXPECT_EQ(no_home.more, 3u);
}

TEST(UnreadableFolders, ClassesDepthsAndTexts) {
    const ScanTree tree = unreadable_tree();
    std::vector<std::tuple<int, std::uint64_t, std::string>> seen;
    std::size_t position = 0;
    while (auto item = next_unreadable_folder(tree.nodes, position, std::filesystem::path("/home/ann")))
        seen.emplace_back(item->order_class, item->depth, item->path.native());
    // The walk promises no order, so the items are compared unordered. Depth counts the root too:
    // "/", "var", "tmp" makes 3. The raw \xff stays in the path, unlike in the shown text.
    EXPECT_THAT(seen, ::testing::UnorderedElementsAre(
                          std::tuple{0, 4u, std::string("/home/ann/Documents")},
                          std::tuple{0, 4u, std::string("/home/ann/Desktop")},
                          std::tuple{1, 4u, std::string("/home/ann/Music")},
                          std::tuple{1, 5u, std::string("/home/ann/Documents2/Old")},
                          std::tuple{1, 6u, std::string("/home/ann/.local/share/X\xff")},
                          std::tuple{2, 3u, std::string("/var/tmp")}));

    // Shown text replaces invalid bytes; the home folder itself shows as "~/".
    const ScanTree home_itself = build_tree(
        make_folder_entry("/home/ann", {make_folder_entry(".cache", {unreadable("b\xff")})}, UNREADABLE_MARK), 0);
    EXPECT_THAT(unreadable_folders(home_itself, std::filesystem::path("/home/ann")).shown,
                ElementsAre("~/", "~/.cache/b\xef\xbf\xbd"));
}

TEST(UnreadableFolders, NothingToWalkWhenNoneCounted) {
    ScanTree tree = unreadable_tree();
    // The marked nodes stay in the tree, so an empty summary shows that the count alone decides.
    tree.unreadable_nodes = 0;
    const UnreadableSummary summary = unreadable_folders(tree, std::nullopt);
    EXPECT_TRUE(summary.shown.empty());
    EXPECT_EQ(summary.more, 0u);
}

}  // namespace
}  // namespace qf
