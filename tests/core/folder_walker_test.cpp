/*
 * Scans real folders in temporary directories and compares the resulting tree with independent
 * counts of the same files. Further tests call the walker's parts directly: the folding of small
 * files, the hard link check, the skip rule and the reset of the progress state. Two tests run
 * their scan in a child process, because they need dropped rights or a lower descriptor limit, and
 * report back through a return code. The ScanProgress handed to a scan collects counters while it
 * runs, and the tests check them against the finished tree.
 */
#include "core/folder_walker.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/name_store.h"
#include "core/root_scan.h"
#include "support/fixture_tree.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

// Gives the first node with that name in node order, so a test should look up only names that are
// unique in its fixture. The pointer leads into tree.nodes and is valid only while the tree lives
// unchanged.
const TreeNode* find_node(const ScanTree& tree, std::string_view name) {
    for (const TreeNode& node : tree.nodes)
        if (node.name == name) return &node;
    return nullptr;
}

// Sets only the root and leaves the rest of the target at its defaults. The caller owns the
// progress, so its counters can be read after the scan.
ScanTree scan_folder(const fs::path& root, ScanProgress& progress) {
    ScanTarget target;
    target.root = root;
    return scan_target(target, progress);
}

// The file is 64 MiB long but holds a single byte at 32 MiB, so a file system with sparse files
// allocates very little for it. ASSERT macros need a function that returns void, and a failure
// leaves only this helper, not the calling test.
void make_sparse(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 64 << 20), 0);
    ASSERT_EQ(::pwrite(fd, "x", 1, 32 << 20), 1);
    ::close(fd);
}

// Sizes rise in steps of 100 bytes from 1 byte for f0 to 20,001 for f200. On disk they are rounded
// up to blocks, so neighbours may still tie.
void make_files(const test::TempDir& dir, const std::string& folder, int count) {
    dir.make_dir(folder);
    for (int i = 0; i < count; ++i) dir.write_file(folder + "/f" + std::to_string(i), std::string(1 + i * 100, 'a'));
}

// The tree agrees with du (files only) and with the number of file entries, whatever the
// fixture holds: hard links, links to files and folders, sparse files, lumps, odd names.
TEST(FolderWalker, AgreesWithDuOnAMixedFixture) {
    test::TempDir dir;
    dir.write_file("plain.txt", std::string(10000, 'p'));
    dir.write_file("sub/inner.bin", std::string(70000, 'q'));
    // After these two calls one inode has three names spread over two folders, so repeated links
    // have to be recognised across folders and not just within one.
    ASSERT_EQ(::link((dir.path / "sub/inner.bin").c_str(), (dir.path / "second_link.bin").c_str()), 0);
    ASSERT_EQ(::link((dir.path / "sub/inner.bin").c_str(), (dir.path / "sub/third_link.bin").c_str()), 0);
    fs::create_symlink(dir.path / "plain.txt", dir.path / "link_to_file");
    fs::create_directory_symlink(dir.path / "sub", dir.path / "link_to_folder");
    make_sparse(dir.path / "sparse.img");
    // 201 is the smallest number of files that makes a lump, and 1000 folds 800.
    make_files(dir, "many201", 201);
    make_files(dir, "many1000", 1000);
    dir.make_dir("empty/nested_empty");
    // The bytes ff and fe never occur in valid UTF-8. Linux allows any byte in a name except the
    // slash and zero, so the walker must not convert or reject such names.
    dir.write_file(std::string("odd/bad\xff\xfe") + "utf8", "1");
    dir.write_file("odd/back\\slash", "22");
    dir.write_file("odd/new\nline", "333");

    ScanProgress progress;
    const ScanTree tree = scan_folder(dir.path, progress);
    ASSERT_FALSE(tree.nodes.empty());
    const TreeNode& root = tree.nodes[0];
    EXPECT_EQ(root.name, dir.path.string());
    EXPECT_EQ(root.size, test::du_file_bytes(dir.path));
    EXPECT_EQ(root.files, test::count_files(dir.path));
    EXPECT_EQ(progress.files.load(), test::count_files(dir.path));
    EXPECT_EQ(tree.unreadable, 0u);
    EXPECT_FALSE(tree.disconnected);

    // Links are neither files nor folders; the sparse file counts its allocation only.
    EXPECT_EQ(find_node(tree, "link_to_file"), nullptr);
    EXPECT_EQ(find_node(tree, "link_to_folder"), nullptr);
    const TreeNode* sparse = find_node(tree, "sparse.img");
    ASSERT_NE(sparse, nullptr);
    // The bound of 1 MiB lies far below the length of 64 MiB, so a scan that took the length for
    // the size would fail here.
    EXPECT_LT(sparse->size, 1u << 20);
    // Names keep their exact bytes.
    EXPECT_NE(find_node(tree, std::string("bad\xff\xfe") + "utf8"), nullptr);
    EXPECT_NE(find_node(tree, "back\\slash"), nullptr);
    EXPECT_NE(find_node(tree, "new\nline"), nullptr);
    const TreeNode* empty = find_node(tree, "nested_empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->kind, NodeKind::Folder);
    EXPECT_EQ(empty->size, 0u);
}

// Files and sub-folders of one folder come out as one run in the entry order, folders placed
// among the files by their sizes (the files are sorted as listed, the folders merged in later).
TEST(FolderWalker, FilesAndSubFoldersFormOneRunInTheEntryOrder) {
    test::TempDir dir;
    dir.make_dir("r");
    // Three files and the content of d_mid share the size of 20,000 bytes, which forces ties
    // between files and between a file and a folder. Where the sizes on disk are equal, names
    // decide: d_mid, file_000123.txt, mid_a, mid_b.
    const std::vector<std::pair<std::string, int>> files = {
        {"big", 60000}, {"mid_a", 20000}, {"mid_b", 20000}, {"small", 10}, {"empty", 0}, {"file_000123.txt", 20000},
    };
    for (const auto& [name, bytes] : files) dir.write_file("r/" + name, std::string(static_cast<std::size_t>(bytes), 'a'));
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, int>>{{"d_big", 100000}, {"d_mid", 20000}, {"d_none", 0}}) {
        dir.make_dir("r/" + name);
        if (bytes > 0) dir.write_file("r/" + name + "/x", std::string(static_cast<std::size_t>(bytes), 'b'));
    }
    ScanProgress progress;
    ScanTree tree = scan_folder(dir.path / "r", progress);
    const TreeNode& root = tree.nodes[0];
    ASSERT_EQ(root.child_count, 9u);
    std::vector<std::pair<std::uint64_t, std::string>> got;
    for (std::uint32_t i = 0; i < root.child_count; ++i) {
        const TreeNode& child = tree.nodes[root.first_child + i];
        got.emplace_back(child.size, child.name.str());
    }
    // Sorting the found rows by the rule spelled out here avoids guessing the allocated sizes,
    // which depend on the file system.
    std::vector<std::pair<std::uint64_t, std::string>> expected = got;
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    EXPECT_EQ(got, expected);
    EXPECT_EQ(got.front().second, "d_big");
    // The walker's own entry, before any tree is built, is already in that order.
    ScanContext context;
    // This second walk adds to the same counters, which are not checked in this test.
    context.progress = &progress;
    ScanEntry entry = scan_dir_recursive((dir.path / "r").native(), "r", 0, context, nullptr);
    ASSERT_EQ(entry.children.size(), 9u);
    EXPECT_TRUE(std::is_sorted(entry.children.begin(), entry.children.end(), entry_order));
}

TEST(FolderWalker, FoldsFilesBeyondTwoHundredIntoOneLump) {
    struct Case {
        int files;
        std::uint64_t lumped;
    };
    // The limit is 200 kept files. With 200 there is no lump, 201 folds one file, and 1000 folds
    // 800; in both lump cases the folder ends up with 200 files plus the lump, 201 children.
    for (const Case c : {Case{200, 0}, Case{201, 1}, Case{1000, 800}}) {
        test::TempDir dir;
        make_files(dir, "f", c.files);
        ScanProgress progress;
        const ScanTree tree = scan_folder(dir.path / "f", progress);
        const TreeNode& root = tree.nodes[0];
        EXPECT_EQ(root.files, static_cast<std::uint64_t>(c.files));
        EXPECT_EQ(root.size, test::du_file_bytes(dir.path / "f"));
        const TreeNode* lump = find_node(tree, LUMP_NAME);
        if (c.lumped == 0) {
            EXPECT_EQ(lump, nullptr);
            EXPECT_EQ(root.child_count, 200u);
            continue;
        }
        ASSERT_NE(lump, nullptr) << c.files;
        EXPECT_EQ(lump->kind, NodeKind::Lump);
        EXPECT_EQ(lump_count(*lump), c.lumped);
        EXPECT_EQ(root.child_count, 201u);
        // Every kept file is at least as large as anything folded.
        for (std::uint32_t i = 0; i < root.child_count; ++i) {
            const TreeNode& child = tree.nodes[root.first_child + i];
            if (child.kind == NodeKind::File) {
                // The lump holds just the total of the folded files, so a kept file is compared
                // with their average, multiplied out to avoid a division.
                EXPECT_GE(child.size * c.lumped, lump->size);
            }
        }
    }
}

TEST(FolderWalker, FoldSmallerRecordsMakesTheLumpFromTheFoldedFilesOnly) {
    // The packed names are made from this store, so it is declared first and outlives the records
    // that use them.
    NameStore names;
    RecordStore records;
    NameCursor& cursor = name_cursor(names);
    std::vector<WalkRecord> files;
    for (std::uint32_t i = 0; i < 203; ++i) {
        WalkRecord file;
        file.name = pack_name(names, cursor, "f" + std::to_string(i));
        file.size = 1000 + i;  // f0, f1, f2 are the smallest
        // The three files to be folded have times 100 to 102 and the kept ones a much later time.
        // If a kept file leaked into the lump, its newest time would be 999,999 and not 102.
        file.mtime = i < 3 ? 100 + i : 999'999;
        files.push_back(file);
    }
    const PackedName lump_name = pack_name(names, cursor, LUMP_NAME);
    // Of 203 files 200 stay, and the lump made from the other three is appended at the end, which
    // gives 201 records.
    fold_smaller_records(records, files, MAX_FILES_PER_FOLDER, lump_name);
    ASSERT_EQ(files.size(), 201u);
    const WalkRecord& lump = files.back();
    EXPECT_EQ(lump.kind, NodeKind::Lump);
    EXPECT_EQ(packed_view(lump.name), "smaller files");
    EXPECT_EQ(lump.size, 1000u + 1001u + 1002u);
    // In a lump record mtime is not a time but an index into records.runs, where the count and the
    // newest time are kept. Reading it as a time would give nonsense.
    EXPECT_EQ(records.runs[lump.mtime].lump_count, 3u);
    EXPECT_EQ(records.runs[lump.mtime].lump_mtime, 102u);
    for (std::size_t i = 0; i + 1 < files.size(); ++i) EXPECT_GE(files[i].size, 1003u);
    // With that many files or fewer nothing changes.
    fold_smaller_records(records, files, 201, lump_name);
    EXPECT_EQ(files.size(), 201u);
}

TEST(FolderWalker, ReadsPathsLongerThanPathMax) {
    test::TempDir dir;
    const std::string name(100, 'd');
    // Sixty levels of 100 characters and a slash add 6,060 to the path of the fixture, well past
    // the 4096 that Linux accepts in one path argument. The walk can therefore not open the bottom
    // by its full path.
    const std::size_t length = test::make_deep_chain(dir.path, 60, name, 5000);
    ASSERT_GT(length, 4096u);
    ScanProgress progress;
    const ScanTree tree = scan_folder(dir.path, progress);
    EXPECT_EQ(tree.unreadable, 0u);
    EXPECT_EQ(tree.nodes[0].files, 1u);
    EXPECT_EQ(tree.nodes[0].size, test::du_file_bytes(dir.path));
    EXPECT_NE(find_node(tree, "bottom.bin"), nullptr);
    // The 60 folders of the chain plus the root.
    EXPECT_EQ(progress.folders.load(), 61u);
    // The chain is taken down here, while dir is still in scope, with a helper made for deep
    // trees.
    test::remove_tree(dir.path / name);
}

// A root that cannot be opened still gives a tree with one marked node, not an empty one, and
// counts as one visited folder. Callers can rely on nodes[0].
TEST(FolderWalker, MissingRootIsOneUnreadableFolder) {
    test::TempDir dir;
    ScanProgress progress;
    const ScanTree tree = scan_folder(dir.path / "missing", progress);
    ASSERT_EQ(tree.nodes.size(), 1u);
    EXPECT_EQ(tree.nodes[0].category, UNREADABLE_MARK);
    EXPECT_EQ(tree.unreadable, 1u);
    EXPECT_EQ(tree.unreadable_nodes, 1u);
    EXPECT_EQ(progress.folders.load(), 1u);
}

// Runs in a child that has dropped root, so that the folder's mode is honoured.
int scan_with_locked_folder(void* arg) {
    const fs::path& root = *static_cast<const fs::path*>(arg);
    ScanProgress progress;
    const ScanTree tree = scan_folder(root, progress);
    const TreeNode* locked = find_node(tree, "locked");
    // Each failed check returns its own number, because a failed EXPECT in a child process would
    // not be recorded in the parent's test.
    if (!locked) return 10;
    if (locked->category != UNREADABLE_MARK || locked->child_count != 0) return 11;
    if (tree.unreadable != 1 || tree.unreadable_nodes != 1) return 12;
    if (tree.nodes[0].files != 1 || tree.disconnected) return 13;
    return 0;
}

TEST(FolderWalker, FolderThatRefusesListingIsCountedAsUnreadable) {
    test::TempDir dir;
    dir.write_file("open.txt", "visible");
    dir.write_file("locked/hidden.txt", "hidden");
    // The child runs as another user, so others need read and execute rights on the root to list
    // it and pass through. The sub-folder then gets no rights at all, which leaves open.txt as the
    // one file counted.
    fs::permissions(dir.path, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dir.path / "locked", fs::perms::none);
    fs::path root = dir.path;
    EXPECT_EQ(test::run_as_unprivileged_child(scan_with_locked_folder, &root), 0);
}

// Runs in a forked child whose descriptor limit leaves the walk no folder to keep open, so the
// second sub-folder of "a" is opened from "a" reopened by name from the root. Right after "a"
// is listed, the reader renames it and puts another folder of the same shape in its place.
int scan_with_replaced_folder(void* arg) {
    const fs::path root = *static_cast<fs::path*>(arg);
    // The limit applies to the whole process and the hard limit goes down with it, so an
    // unprivileged process could not raise it again. This is why the scan runs in a child.
    rlimit limit{24, 24};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 10;
    ScanProgress progress;
    const std::vector<MountEntry> no_mounts;
    auto context = root_exclusions(root, progress, &no_mounts);
    context->network_slice = std::chrono::milliseconds(5000);  // every listing goes through the reader below
    context->net_reader = [root](NetReadRequest request, Sender<Result<StdListing>> answer) {
        // The listing has to be taken before the swap below. Taken afterwards it would describe
        // the new folder, and the walk would have no reason to notice the change.
        auto listing = read_dir_std(request.where, request.is_root);
        if (request.path == join_path(root.string(), "a")) {
            std::error_code ec;
            // A descriptor follows the folder and not its name, so an already opened "a" still
            // leads to the original after the rename. Only opening by name reaches the new one.
            fs::rename(root / "a", root / "old-a", ec);
            for (const char* sub : {"a/b1", "a/b2"}) {
                // This also creates "a" again, with the same sub-folder names as before. The swap
                // shows only in the identity of the folders and in the file "impostor".
                fs::create_directories(root / sub, ec);
                const int fd = ::open((root / sub / "impostor").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                if (fd >= 0) ::close(fd);
            }
        }
        (void)answer.send(std::move(listing));
    };
    const ScanTree tree =
        build_tree(scan_dir_recursive(root.string(), root.string(), context->base_depth, *context, nullptr), 16);
    if (find_node(tree, "impostor")) return 1;  // read from the folder that took the name
    const TreeNode* a = find_node(tree, "a");
    // Both sub-folders stay in the tree, because their names come from the listing taken before
    // the swap.
    if (!a || a->child_count != 2) return 2;
    int unreadable = 0, listed = 0;
    for (std::uint32_t c = a->first_child; c < a->first_child + a->child_count; ++c) {
        // One sub-folder must carry the unreadable mark and the other must hold its original "x".
        // Which of the two comes first in the tree does not matter.
        unreadable += tree.nodes[c].category == UNREADABLE_MARK ? 1 : 0;
        listed += tree.nodes[c].child_count == 1 && tree.nodes[tree.nodes[c].first_child].name == "x" ? 1 : 0;
    }
    if (unreadable != 1 || listed != 1) return 3;  // the first is read from "a" in hand
    return progress.unreadable.load() == 1 ? 0 : 4;
}

TEST(FolderWalker, FolderReplacedBeforeItIsReopenedByNameCountsAsUnreadable) {
    test::TempDir dir;
    dir.write_file("a/b1/x", "1");
    dir.write_file("a/b2/x", "2");
    fs::path root = dir.path;
    EXPECT_EQ(test::run_in_child(scan_with_replaced_folder, &root), 0);
}

// The three rows are a, b and c; top.txt lies directly in the root and gets none. The row for b
// includes deeper/y, so the rows together with top.txt add up to the size of the root.
TEST(FolderWalker, LiveFoldersFollowTheListingOfTheRootAndCountTheirOwnSubtree) {
    test::TempDir dir;
    dir.write_file("a/x", std::string(5000, 'x'));
    dir.write_file("b/deeper/y", std::string(9000, 'y'));
    dir.make_dir("c");
    dir.write_file("top.txt", std::string(3000, 't'));
    ScanProgress progress;
    const ScanTree tree = scan_folder(dir.path, progress);
    // The list is guarded by this mutex, which is taken here as well although the scan has
    // returned.
    std::lock_guard lock(progress.live_folders_mutex);
    ASSERT_EQ(progress.live_folders.size(), 3u);
    std::uint64_t live_total = 0;
    for (const LiveFolder& row : progress.live_folders) {
        const TreeNode* node = find_node(tree, row.name);
        ASSERT_NE(node, nullptr) << row.name;
        EXPECT_EQ(row.bytes->load(), node->size) << row.name;
        live_total += row.bytes->load();
    }
    EXPECT_EQ(live_total + find_node(tree, "top.txt")->size, tree.nodes[0].size);
}

TEST(FolderWalker, NestedMountPointIsNeitherEnteredNorListed) {
    test::TempDir dir;
    dir.write_file("keep/file", std::string(8000, 'k'));
    dir.write_file("keep/mnt/other_volume", std::string(50000, 'o'));
    // The mount exists only in this table; on disk keep/mnt is an ordinary folder. The test
    // therefore needs no rights to mount anything, and the files below it would be counted if the
    // table were ignored.
    const std::string mountinfo = "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                                  "40 22 8:3 / " + (dir.path / "keep" / "mnt").string() + " rw - xfs /dev/sdb1 rw\n";
    const auto table = parse_mountinfo(mountinfo);
    ScanProgress progress;
    ScanTarget target;
    target.root = dir.path;
    // The table is passed by address and must outlive the scan.
    const ScanTree tree = scan_target(target, progress, &table);
    EXPECT_EQ(find_node(tree, "mnt"), nullptr);
    EXPECT_EQ(find_node(tree, "other_volume"), nullptr);
    EXPECT_EQ(tree.nodes[0].files, 1u);
    EXPECT_EQ(tree.nodes[0].size, test::du_file_bytes(dir.path / "keep" / "file"));
}

// A file is identified by device and inode together. Inode 0 and the highest 64-bit value are not
// taken as identities, so files that report them count each time instead of being merged into one.
// With deduplication off, a repeated id counts again.
TEST(FolderWalker, HardLinksCountOnceOnlyWhenDeduplicating) {
    ScanContext context;
    context.dedup_hardlinks = true;
    EXPECT_TRUE(first_sighting(context, FileId{7, 42}));
    EXPECT_FALSE(first_sighting(context, FileId{7, 42}));
    EXPECT_TRUE(first_sighting(context, FileId{8, 42}));  // same inode on another device
    EXPECT_TRUE(first_sighting(context, FileId{7, 0}));
    EXPECT_TRUE(first_sighting(context, FileId{7, 0}));
    EXPECT_TRUE(first_sighting(context, FileId{7, ~std::uint64_t{0}}));
    EXPECT_TRUE(first_sighting(context, FileId{7, ~std::uint64_t{0}}));
    context.dedup_hardlinks = false;
    EXPECT_TRUE(first_sighting(context, FileId{9, 5}));
    EXPECT_TRUE(first_sighting(context, FileId{9, 5}));
}

TEST(FolderWalker, SkipRuleComparesPathsComponentByComponent) {
    ScanContext context;
    context.excluded = {"/data/mnt/disk", "/data/proc"};
    // Depth counts the leading slash as a level, so /data/mnt/disk is at 4, the deepest excluded
    // path. The last case is at depth 5 and is not skipped although its path matches, since
    // nothing below that limit can be excluded.
    context.excluded_max_depth = 4;
    struct Case {
        std::string_view path;
        std::uint64_t depth;
        bool skip;
    };
    // Doubled slashes, "." and a trailing slash make no difference, but case does. The parent
    // /data/mnt must still be entered, as only the whole path is excluded.
    const Case cases[] = {{"/data/mnt/disk", 4, true},  {"/data/mnt/disk/", 4, true}, {"/data//mnt/./disk", 4, true},
                          {"/data/mnt/Disk", 4, false}, {"/data/proc", 3, true},      {"/data/mnt", 3, false},
                          {"/data/mnt/disk", 5, false}};
    for (const Case& c : cases) EXPECT_EQ(should_skip_dir(context, c.path, "", c.depth), c.skip) << c.path;
}

// The file count and the cancel flag survive the reset, so a scan over several roots keeps its
// running total and a cancel is not lost between two of them.
TEST(FolderWalker, ResetProgressClearsThePerRootStateOnly) {
    ScanProgress progress;
    progress.files = 5;
    progress.cancel = true;
    progress.disk_gone = true;
    progress.current_folder = "x";
    progress.live_folders.push_back(LiveFolder{"y"});
    reset_progress(progress);
    EXPECT_FALSE(progress.disk_gone.load());
    EXPECT_TRUE(progress.cancel.load());
    EXPECT_EQ(progress.files.load(), 5u);
    EXPECT_TRUE(progress.current_folder.empty());
    EXPECT_TRUE(progress.live_folders.empty());
}

// A cancelled root keeps category 0, unlike a missing one, which gets the unreadable mark. The
// folder counter stays at 0, so the flag is looked at before the first folder is counted.
TEST(FolderWalker, CancelledBeforeTheWalkGivesAnEmptyRoot) {
    test::TempDir dir;
    dir.write_file("a/b", "x");
    ScanProgress progress;
    progress.cancel = true;
    const ScanTree tree = scan_folder(dir.path, progress);
    ASSERT_EQ(tree.nodes.size(), 1u);
    EXPECT_EQ(tree.nodes[0].category, 0);
    EXPECT_EQ(progress.folders.load(), 0u);
}

}  // namespace
}  // namespace qf
