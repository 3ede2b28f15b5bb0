#include "platform/volumes.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace qf {
namespace {

TEST(IsSystemMount, Table) {
    const std::vector<std::tuple<const char*, const char*, bool>> cases = {
        {"/run/user/1000", "tmpfs", true},  {"/run/media/usb", "vfat", false}, {"/run/media", "ext4", true},
        {"/run", "ext4", true},             {"/snap/core/1", "ext4", true},    {"/snap", "ext4", false},
        {"/boot/efi", "vfat", true},        {"/devices", "ext4", true},        {"/mnt/x", "tmpfs", true},
        {"/mnt/x", "TMPFS", false},         {"/", "overlay", true},            {"/home", "ext4", false},
        {"/system", "ext4", true},
    };
    for (const auto& [mount, fs_name, expected] : cases) EXPECT_EQ(is_system_mount(mount, fs_name), expected) << mount;
}

// Every rule of the one decision on single lines of a mount table; the listing adds only the
// device and size rules.
TEST(ListedAsDisk, Table) {
    struct Case {
        const char* mount_point;
        const char* fs_type;
        const char* source;
        const char* mount_root;
        bool listed;
    };
    const std::vector<Case> cases = {
        {"/", "overlay", "overlay", "/", true},            // the root whatever it is
        {"/", "ext4", "/dev/sda2", "/srv", true},          // a container's bound root too
        {"/home", "ext4", "/dev/nvme0n1p1", "/", true},
        {"/media/ann/STICK", "vfat", "/dev/sdb1", "/", true},
        {"/run/media/ann/CARD", "exfat", "/dev/mmcblk0p1", "/", true},
        {"/mnt/nas", "nfs4", "nas:/export", "/", true},    // network: no device path needed
        {"/srv/remote", "fuse.sshfs", "ann@host:/", "/", true},
        {"/data", "btrfs", "/dev/sde1", "/@data", true},   // a subvolume, not a bind mount
        {"/proc", "proc", "proc", "/", false},             // pseudo file systems
        {"/sys", "sysfs", "sysfs", "/", false},
        {"/mnt/fuse", "fuse.gocryptfs", "encrypted", "/", false},
        {"/srv/bind", "ext4", "/dev/sda2", "/srv/data", false},  // a bind of part of a disk
        {"/etc/hosts", "ext4", "/dev/vda1", "/var/lib/x/hosts", false},
        {"/tmp", "tmpfs", "/dev/shm-like", "/", false},    // system file system names
        {"/snap/core/123", "squashfs", "/dev/loop1", "/", false},
        {"/boot/efi", "vfat", "/dev/sda1", "/", false},    // system mount points
        {"/run/user/1000", "ext4", "/dev/sda5", "/", false},
        {"/dev/shm", "ext4", "/dev/sda6", "/", false},
    };
    for (const Case& c : cases) {
        MountEntry mount;
        mount.mount_point = c.mount_point;
        mount.fs_type = c.fs_type;
        mount.source = c.source;
        mount.mount_root = c.mount_root;
        EXPECT_EQ(listed_as_disk(mount), c.listed) << c.mount_point << " " << c.fs_type;
    }
}

}  // namespace
}  // namespace qf
