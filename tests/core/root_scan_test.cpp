/*
 * Checks how a scan is bounded and how its totals come out. One group hands root_exclusions
 * made-up mount tables and reads the resulting context: excluded paths, depths, the network slice
 * and the root's identity. The other runs scan_target on real temporary folders and compares the
 * tree with sizes measured separately, covering leftover disk space, cancelling, unreadable
 * folders and a process without free descriptors. A ScanProgress passed to several scans keeps
 * adding up, while each tree carries its own figures.
 */
#include "core/root_scan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "core/folder_walker.h"
#include "core/name_store.h"
#include "core/walk_records.h"
#include "support/fixture_tree.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

// Writes mountinfo lines and parses them, so the tables take the form real ones have; {"/srv",
// "xfs"} becomes "20 1 8:1 / /srv rw - xfs src rw". Listing order is kept, which matters when one
// mount point appears twice. Points are written unescaped, so one containing a space would split
// into two fields.
std::vector<MountEntry> table_of(std::initializer_list<std::pair<std::string, std::string>> mounts) {
    std::string text;
    int id = 20;
    for (const auto& [point, type] : mounts)
        text += std::to_string(id++) + " 1 8:1 / " + point + " rw - " + type + " src rw\n";
    return parse_mountinfo(text);
}

// The root's own volume /srv stays in, and /srvx shares its text but does not lie below it. Depths
// count the leading "/" as one: /srv is 2 and /srv/data/disk is 4. The trailing slash of "/srv/"
// adds nothing.
TEST(RootExclusions, VolumesMountedBelowTheRootAreExcluded) {
    ScanProgress progress;
    const auto table = table_of({{"/", "ext4"}, {"/srv", "xfs"}, {"/srv/data/disk", "ext4"}, {"/srvx", "ext4"},
                                 {"/other", "btrfs"}});
    const auto context = root_exclusions("/srv/", progress, &table);
    EXPECT_EQ(context->excluded, (std::unordered_set<std::string>{"/srv/data/disk"}));
    EXPECT_EQ(context->excluded_max_depth, 4u);
    EXPECT_EQ(context->base_depth, 2u);
    EXPECT_FALSE(context->network_slice.has_value());
}

// A root given through a symbolic link: the volumes below the folder it leads to are left
// out, spelled below the root as given, and the scan does not count them.
TEST(RootExclusions, RootThroughALinkExcludesTheVolumesBelowTheFolderItLeadsTo) {
    test::TempDir dir;
    dir.write_file("real/own.bin", std::string(5000, 'o'));
    dir.write_file("real/vol/mounted.bin", std::string(200000, 'm'));
    std::filesystem::create_directory_symlink(dir.path / "real", dir.path / "link");
    // The table needs the resolved path, because the temporary folder may itself be reached
    // through a link. Nothing is really mounted at vol; the table alone makes it a volume.
    const std::string real = std::filesystem::canonical(dir.path / "real").string();
    const auto table = table_of({{"/", "ext4"}, {real + "/vol", "ext4"}});
    ScanProgress progress;
    const std::string link = (dir.path / "link").string();
    const auto context = root_exclusions(link, progress, &table);
    EXPECT_EQ(context->excluded, (std::unordered_set<std::string>{link + "/vol"}));
    ScanTarget target;
    target.root = link;
    const ScanTree tree = scan_target(target, progress, &table);
    // The 200000-byte file under vol must be missing from the total, leaving own.bin as the single
    // counted file.
    EXPECT_EQ(tree.nodes[0].size, test::du_file_bytes(dir.path / "real") - test::du_file_bytes(dir.path / "real/vol"));
    EXPECT_EQ(tree.nodes[0].files, 1u);
    EXPECT_EQ(tree.nodes[0].name, link);
}

TEST(RootExclusions, BareRootExcludesThePseudoFileSystems) {
    ScanProgress progress;
    const auto table = table_of({{"/", "overlay"}, {"/proc", "proc"}, {"/home/ann/usb", "vfat"}});
    const auto context = root_exclusions("/", progress, &table);
    for (std::string_view pseudo : PSEUDO_FS_PATHS) EXPECT_TRUE(context->excluded.contains(std::string(pseudo)));
    EXPECT_TRUE(context->excluded.contains("/home/ann/usb"));
    // The total covers the pseudo paths plus the usb mount, so a new entry in PSEUDO_FS_PATHS
    // changes this number. The depth of 4 below comes from /home/ann/usb.
    EXPECT_EQ(context->excluded.size(), 9u);
    EXPECT_EQ(context->excluded_max_depth, 4u);
    EXPECT_TRUE(context->dedup_hardlinks);
    EXPECT_TRUE(context->root_identity.has_value());
}

// A local volume mounted deeper than a network one makes the root local again, and a network mount
// below the root does not slow the root itself. These roots need not exist, since the answer comes
// from the table.
TEST(RootExclusions, NetworkDecisionFollowsTheDeepestContainingVolume) {
    struct Case {
        std::vector<MountEntry> table;
        std::string root;
        bool network;
    };
    const Case cases[] = {
        {table_of({{"/", "ext4"}, {"/net", "nfs4"}}), "/net/share/photos", true},
        {table_of({{"/", "ext4"}, {"/net", "nfs4"}, {"/net/share", "ext4"}}), "/net/share/photos", false},
        {table_of({{"/", "ext4"}, {"/net", "ext4"}, {"/net", "CIFS"}}), "/net/x", true},  // the last listed wins
        {table_of({{"/", "ext4"}, {"/net/share/photos/sub", "nfs"}}), "/net/share/photos", false},
        {table_of({{"/", "fuse.sshfs"}}), "/anything", true},
    };
    for (const Case& c : cases) {
        ScanProgress progress;
        const auto context = root_exclusions(c.root, progress, &c.table);
        EXPECT_EQ(context->network_slice.has_value(), c.network) << c.root;
        // EXPECT_EQ does not stop the test, so the slice is read just for the rows that should
        // have one.
        if (c.network) {
            EXPECT_EQ(*context->network_slice, NETWORK_READ_SLICE);
        }
    }
}

// With an empty table both times, the difference between the two contexts comes from the folder
// itself: without an identity the serial stays 0 and hard links are not deduplicated.
TEST(RootExclusions, UnopenableRootHasNoIdentityAndNoDeduplication) {
    test::TempDir dir;
    ScanProgress progress;
    const std::vector<MountEntry> table;
    const auto missing = root_exclusions(dir.path / "missing", progress, &table);
    EXPECT_FALSE(missing->dedup_hardlinks);
    EXPECT_EQ(missing->volume_serial, 0u);
    EXPECT_FALSE(missing->root_identity.has_value());
    const auto present = root_exclusions(dir.path, progress, &table);
    EXPECT_TRUE(present->dedup_hardlinks);
    EXPECT_NE(present->root_identity, std::nullopt);
    EXPECT_EQ(present->volume_serial, present->root_identity->volume_serial);
}

// The space node holds expected minus scanned bytes and is added to the root's size: 50,000 extra
// gives a node of 50,000. An expected figure at or below the scanned one gives no node, so the
// subtraction must not wrap around. Cancelling before the start leaves a root of 0 and no node.
TEST(ScanTarget, WholeDiskGetsTheUnaccountedSpaceOnlyWhenComplete) {
    test::TempDir dir;
    dir.write_file("a", std::string(20000, 'a'));
    const std::uint64_t scanned = test::du_file_bytes(dir.path);
    struct Case {
        std::optional<std::uint64_t> expected;
        bool cancel;
        std::uint64_t space;  // 0: no space node
        std::uint64_t root_size;
    };
    const Case cases[] = {
        {scanned + 50'000, false, 50'000, scanned + 50'000},
        {scanned, false, 0, scanned},
        {scanned / 2, false, 0, scanned},
        {std::nullopt, false, 0, scanned},
        {scanned + 50'000, true, 0, 0},
    };
    for (const Case& c : cases) {
        ScanProgress progress;
        progress.cancel = c.cancel;
        ScanTarget target;
        target.root = dir.path;
        target.expected_bytes = c.expected;
        const ScanTree tree = scan_target(target, progress);
        // Points into tree.nodes, so it is valid only while this round's tree lives.
        const TreeNode* space = nullptr;
        for (const TreeNode& node : tree.nodes)
            if (node.kind == NodeKind::Space) space = &node;
        if (c.space == 0) {
            EXPECT_EQ(space, nullptr);
        } else {
            ASSERT_NE(space, nullptr);
            EXPECT_EQ(space->name, "System & hidden space");
            EXPECT_EQ(space->size, c.space);
        }
        EXPECT_EQ(tree.nodes[0].size, c.root_size);
    }
}

// The missing root is scanned first so that the shared counter already stands at 1. The second
// tree must still report 0, its own share, while the counter keeps the 1.
TEST(ScanTarget, CountsOnlyThisRootsUnreadableFolders) {
    test::TempDir dir;
    ScanProgress progress;
    ScanTarget missing;
    missing.root = dir.path / "missing";
    EXPECT_EQ(scan_target(missing, progress).unreadable, 1u);
    ScanTarget present;
    present.root = dir.path;
    const ScanTree second = scan_target(present, progress);
    EXPECT_EQ(second.unreadable, 0u);
    EXPECT_EQ(progress.unreadable.load(), 1u);
    EXPECT_GE(second.secs, 0.0);
}

// Runs in a forked child whose descriptors are all taken: the scan cannot open a single
// folder, which says nothing about the disk.
int scan_without_spare_descriptors(const std::filesystem::path& root) {
    // The sanitizer build checks the dynamic type of a shared object the first time it meets
    // that type, and the check needs a descriptor of its own: meet the scan's name and record
    // stores once while descriptors are still there.
    (void)std::make_shared<NameStore>();
    (void)std::make_shared<RecordStore>();
    // Lowers the hard limit too, which an unprivileged process cannot raise again; that is one
    // reason this runs in a child.
    rlimit limit{64, 64};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 10;
    // The descriptors are left open on purpose, to keep the table full for the calls below.
    while (::open("/dev/null", O_RDONLY | O_CLOEXEC) >= 0) {
    }
    // EMFILE means this process reached its own limit; another error would mean the loop ended for
    // a different reason.
    if (errno != EMFILE) return 11;
    const auto identity = dir_identity(root);
    if (!identity) return 12;
    // The folder still exists, so a failed open for lack of descriptors must not make the probe
    // report it as gone.
    if (!probe_folder(*identity, root)) return 1;
    ScanProgress progress;
    ScanTarget target;
    target.root = root;
    target.expected_bytes = 1'000'000;
    const std::vector<MountEntry> table;
    const ScanTree tree = scan_target(target, progress, &table);
    if (tree.unreadable == 0) return 13;  // nothing was refused: the test shows nothing
    if (progress.disk_gone.load() || tree.disconnected) return 2;
    return 0;
}

TEST(ScanTarget, RunningOutOfDescriptorsIsNotADisconnectedDisk) {
    test::TempDir dir;
    dir.write_file("sub/a", "x");
    std::filesystem::path root = dir.path;
    // The lambda captures nothing and receives the root through the void pointer. A result of 1 or
    // 2 means the disk was wrongly taken for gone; 10 to 13 mean the conditions for the test were
    // not reached.
    EXPECT_EQ(test::run_in_child([](void* arg) { return scan_without_spare_descriptors(*static_cast<std::filesystem::path*>(arg)); },
                                 &root),
              0);
}

}  // namespace
}  // namespace qf
