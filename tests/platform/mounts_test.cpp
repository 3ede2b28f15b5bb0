/*
 * Checks the parsing of mountinfo text, the decoding of its octal escapes and the two ways of
 * telling a network file system: by type name and by magic number. These run on fixed values, so
 * they do not depend on the machine; the last test alone reads the live mount table and asks about
 * a real path.
 */
#include "platform/mounts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qf {
namespace {

// Six lines give five entries: the fifth line is skipped without ending the parse, so the sshfs
// line after it becomes table[4]. The doubled backslashes leave the escapes themselves in the
// text, \040 for a space, \134 for a backslash and \012 for a newline.
constexpr std::string_view FIXTURE =
    "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro\n"
    "23 22 0:21 / /proc rw,nosuid - proc proc rw\n"
    "40 22 8:3 /data /mnt/my\\040disk rw shared:5 master:2 - xfs /dev/sda3 rw\n"
    "41 22 0:50 / /home/ann/back\\134slash\\012line rw - nfs4 server:/export rw,vers=4.2\n"
    "this line is not a mount entry\n"
    "42 22 0:51 / /srv/remote rw - fuse.sshfs ann@host:/ rw\n";

TEST(Mounts, ParsesFieldsAndDecodesEscapes) {
    const auto table = parse_mountinfo(FIXTURE);
    ASSERT_EQ(table.size(), 5u);
    EXPECT_EQ(table[0].mount_point, "/");
    EXPECT_EQ(table[0].fs_type, "ext4");
    EXPECT_EQ(table[0].source, "/dev/sda2");
    EXPECT_EQ(table[0].major, 8u);
    EXPECT_EQ(table[0].minor, 2u);
    // Optional fields of any number sit before the "-" separator.
    EXPECT_EQ(table[2].mount_point, "/mnt/my disk");
    EXPECT_EQ(table[2].mount_root, "/data");
    EXPECT_EQ(table[2].fs_type, "xfs");
    EXPECT_EQ(table[3].mount_point, "/home/ann/back\\slash\nline");
    EXPECT_EQ(table[3].source, "server:/export");
    EXPECT_EQ(table[3].major, 0u);
    EXPECT_EQ(table[3].minor, 50u);
    EXPECT_EQ(table[4].fs_type, "fuse.sshfs");
}

TEST(Mounts, DecodeLeavesIncompleteEscapesAlone) {
    EXPECT_EQ(decode_mount_field("a\\040b"), "a b");
    // An escape needs three octal digits; this one ends after two, so it stays as written.
    EXPECT_EQ(decode_mount_field("a\\04"), "a\\04");
    EXPECT_EQ(decode_mount_field("a\\9xyz"), "a\\9xyz");
    // Octal 377 is 3 * 64 + 7 * 8 + 7 = 255, the largest value a byte can hold.
    EXPECT_EQ(decode_mount_field("\\377"), std::string(1, '\xff'));
}

TEST(Mounts, EmptyAndMalformedTextsGiveNoEntries) {
    EXPECT_TRUE(parse_mountinfo("").empty());
    EXPECT_TRUE(parse_mountinfo("22 1 8:2 / / rw - ext4\n").empty());        // no source
    EXPECT_TRUE(parse_mountinfo("22 1 x:2 / / rw - ext4 /dev/a rw\n").empty());  // bad device
}

TEST(Mounts, NetworkDecisionByName) {
    struct Case {
        std::string_view name;
        bool network;
    };
    // Case is ignored, as NFS4 shows, but a shared beginning is not enough: nfsd is not nfs, and
    // fuse without a subtype is not taken for a network one.
    const Case cases[] = {{"nfs", true},     {"NFS4", true},  {"cifs", true},       {"smb3", true},
                          {"9p", true},      {"fuse.sshfs", true}, {"fuse.rclone", true}, {"ext4", false},
                          {"fuse", false},   {"nfsd", false}, {"", false},          {"tmpfs", false}};
    for (const auto& c : cases) EXPECT_EQ(is_network_fs_name(c.name), c.network) << c.name;
}

TEST(Mounts, NetworkDecisionByMagic) {
    for (std::uint64_t magic : {0x6969ull, 0x517Bull, 0xFF534D42ull, 0xFE534D42ull, 0x01021997ull})
        EXPECT_TRUE(is_network_fs_magic(magic)) << magic;
    EXPECT_FALSE(is_network_fs_magic(0xEF53));  // ext4
    EXPECT_FALSE(is_network_fs_magic(0));
}

TEST(Mounts, LiveTableHasTheRootAndLocalTempIsNotNetwork) {
    const auto table = read_mount_table();
    ASSERT_TRUE(table.has_value());
    // Looks for the root alone, since other mounts differ between machines.
    EXPECT_TRUE(std::any_of(table->begin(), table->end(), [](const MountEntry& m) { return m.mount_point == "/"; }));
    EXPECT_FALSE(is_network_path_by_magic("/proc"));
}

}  // namespace
}  // namespace qf
