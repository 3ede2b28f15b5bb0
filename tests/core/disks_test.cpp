/*
 * Runs fixed mount tables through parse_mountinfo, list_volumes_from and list_drives_from in that
 * order, and compares the drives that come out. What the listing would read from sysfs and the
 * udev links comes from a temporary folder set as system_root, and volume sizes come from a map
 * behind the space callback, so those tests do not depend on the disks of the machine. One test
 * skips the parser and hands volumes straight to list_drives_from. The last one calls list_drives
 * on the real machine and therefore checks only what a mounted root guarantees.
 */
#include "core/disks.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "support/temp_dir.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

// A laptop: ext4 root, a USB stick, an NFS share, a bind mount of the root's disk, a bind of a
// folder of another disk, a snap, a tmpfs, an NVMe home and a USB hard disk that calls itself
// fixed.
constexpr std::string_view LAPTOP =
    "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
    "23 22 0:21 / /proc rw - proc proc rw\n"
    "24 22 0:22 / /sys rw - sysfs sysfs rw\n"
    "25 22 8:17 / /media/ann/STICK rw - vfat /dev/sdb1 rw\n"
    "26 22 0:50 / /mnt/nas rw - nfs4 nas:/export rw\n"
    "27 22 8:2 /srv/data /srv/bind rw - ext4 /dev/sda2 rw\n"
    "28 22 8:3 /data /home/ann/data rw - ext4 /dev/sda3 rw\n"
    "29 22 7:1 / /snap/core/123 ro - squashfs /dev/loop1 ro\n"
    "30 22 0:30 / /tmp rw - tmpfs tmpfs rw\n"
    "31 22 259:1 / /home rw - ext4 /dev/nvme0n1p1 rw\n"
    "32 22 8:33 / /mnt/backup rw - ext4 /dev/sdc1 rw\n"
    "33 22 0:40 / /run/user/1000 rw - tmpfs tmpfs rw\n"
    "34 22 8:49 / /mnt/cardslot rw - vfat /dev/sdd1 rw\n";

// The device side of the laptop below a fixture root: sysfs links and attributes, and the
// udev links by UUID and by label.
struct Fixture {
    test::TempDir dir;

    // Both attributes belong to the whole disk. A partition folder lies one level below and has
    // neither, so code that starts from a partition has to go up to its parent to find them.
    void disk(const std::string& device_path, const std::string& removable, const std::string& rotational) {
        dir.write_file("sys/devices/" + device_path + "/removable", removable + "\n");
        dir.write_file("sys/devices/" + device_path + "/queue/rotational", rotational + "\n");
    }
    // The key is the major:minor pair from the third field of a mount line. For "8:2" the link
    // leads to .../block/sda/sda2, whose parent holds the attributes written by disk().
    void partition(const std::string& key, const std::string& device_path) {
        dir.make_dir("sys/devices/" + device_path);
        dir.make_dir("sys/dev/block");
        // A relative target is resolved from the link's own folder: two steps up from
        // sys/dev/block is sys, so the link stays inside the fixture and never reaches the real
        // /sys.
        fs::create_symlink("../../devices/" + device_path, dir.path / "sys/dev/block" / key);
    }
    // The target resolves to dev/<device> inside the fixture, which is not created, so the link
    // dangles. Only the device name in the link's text can be matched.
    void link(const std::string& kind, const std::string& name, const std::string& device) {
        dir.make_dir("dev/disk/" + kind);
        fs::create_symlink("../../" + device, dir.path / "dev/disk" / kind / name);
    }

    Fixture() {
        const std::string sata = "pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda";
        const std::string stick = "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb";
        const std::string nvme = "pci0000:00/0000:00:1d.0/0000:3c:00.0/nvme/nvme0/nvme0n1";
        const std::string usb_hdd = "pci0000:00/0000:00:14.0/usb3/3-2/3-2:1.0/host7/target7:0:0/7:0:0:0/block/sdc";
        const std::string reader = "pci0000:00/0000:00:1c.0/ata2/host1/target1:0:0/1:0:0:0/block/sdd";
        disk(sata, "0", "0");
        partition("8:2", sata + "/sda2");
        partition("8:3", sata + "/sda3");
        disk(stick, "1", "0");
        partition("8:17", stick + "/sdb1");
        disk(nvme, "0", "0");
        partition("259:1", nvme + "/nvme0n1p1");
        // This disk reports removable 0 although its path runs through usb3. The laptop test
        // expects it to be External all the same, and Hdd because rotational is 1.
        disk(usb_hdd, "0", "1");
        partition("8:33", usb_hdd + "/sdc1");
        disk(reader, "1", "1");
        partition("8:49", reader + "/sdd1");
        link("by-uuid", "0b1e2f6c-root", "sda2");
        link("by-uuid", "ABCD-1234", "sdb1");
        link("by-uuid", "9f0c-home", "nvme0n1p1");
        // The doubled backslash puts the four characters \x20 into the file name, the way udev
        // writes a space. The listing is expected to turn them back into "STICK ONE".
        link("by-label", "STICK\\x20ONE", "sdb1");
        link("by-label", "Home\\x20Disk", "nvme0n1p1");
    }
};

struct VolumeSpace {
    std::uint64_t total, free;
};

// The map moves into the callback, so the returned sources own their sizes. For {1000, 400} the
// answer is {1000, 200, 600}; the laptop test expects free_bytes to be 400, which is 1000 - 600
// and not the halved middle value.
VolumeSources sources_for(const Fixture& fixture, std::map<std::string, VolumeSpace> sizes) {
    VolumeSources sources;
    sources.system_root = fixture.dir.path;
    sources.space = [sizes = std::move(sizes)](const fs::path& mount, bool) -> std::optional<VolumeUsage> {
        const auto it = sizes.find(mount.native());
        // A mount without an entry answers as if its size could not be read, which is what /proc
        // and /sys get in the laptop table.
        if (it == sizes.end()) return std::nullopt;
        return VolumeUsage{it->second.total, it->second.free / 2, it->second.total - it->second.free};
    };
    return sources;
}

// Mounts that must not be listed, such as /tmp, the snap and the two binds, get a size too. Their
// absence from the result then has to come from the listing rules and not from a missing size.
std::map<std::string, VolumeSpace> laptop_sizes() {
    std::map<std::string, VolumeSpace> sizes;
    for (const char* mount : {"/", "/media/ann/STICK", "/mnt/nas", "/srv/bind", "/home/ann/data", "/snap/core/123",
                              "/tmp", "/home", "/mnt/backup", "/run/user/1000"})
        sizes[mount] = {1000, 400};
    // The card reader without a card reports no size.
    sizes["/mnt/cardslot"] = {0, 0};
    return sizes;
}

using Row = std::tuple<std::string, std::string, StorageKind, MediaKind, std::string>;

// Dereferences volume_id without a check, so every listed drive must carry an id, even one without
// a UUID link.
std::vector<Row> rows(const std::vector<DiskInfo>& disks) {
    std::vector<Row> out;
    for (const DiskInfo& d : disks) out.emplace_back(d.name, d.mount_path.native(), d.storage, d.media, *d.volume_id);
    return out;
}

TEST(DiskListing, LaptopMountTable) {
    const Fixture fixture;
    const auto disks = list_drives_from(list_volumes_from(parse_mountinfo(LAPTOP), sources_for(fixture, laptop_sizes())));
    // The root comes first and the rest follow by name without regard to case: backup, Home Disk,
    // nas, STICK ONE. A name is the label where a link gives one, otherwise the last part of the
    // mount path. Without a UUID link the id falls back to the device numbers, as in "dev:8:33".
    const std::vector<Row> expected = {
        {"/", "/", StorageKind::Internal, MediaKind::Ssd, "0b1e2f6c-root"},
        {"backup", "/mnt/backup", StorageKind::External, MediaKind::Hdd, "dev:8:33"},
        {"Home Disk", "/home", StorageKind::Internal, MediaKind::Ssd, "9f0c-home"},
        {"nas", "/mnt/nas", StorageKind::Network, MediaKind::Undetermined, "dev:0:50"},
        {"STICK ONE", "/media/ann/STICK", StorageKind::External, MediaKind::Ssd, "ABCD-1234"},
    };
    EXPECT_EQ(rows(disks), expected);
    for (const DiskInfo& d : disks) {
        EXPECT_EQ(d.total_bytes, 1000u);
        EXPECT_EQ(d.free_bytes, 400u);
        EXPECT_FALSE(d.ticked);
    }
    EXPECT_TRUE(disks[4].removable);
    EXPECT_FALSE(disks[1].removable);  // external through its bus, not removable
}

// An overlay root has no disk behind its device number 0:60, so the media stays Undetermined, yet
// it must be listed. /etc/hosts is a single file bound from the host; it gets a size here to show
// that it is left out regardless.
TEST(DiskListing, ContainerWithOverlayRoot) {
    constexpr std::string_view CONTAINER =
        "600 500 0:60 / / rw,relatime - overlay overlay rw,lowerdir=/l,upperdir=/u,workdir=/w\n"
        "601 600 0:62 / /proc rw - proc proc rw\n"
        "602 600 0:63 / /dev rw - tmpfs tmpfs rw\n"
        "603 602 0:64 / /dev/shm rw - tmpfs shm rw\n"
        "604 600 254:1 /var/lib/docker/containers/abc/resolv.conf /etc/resolv.conf rw - ext4 /dev/vda1 rw\n"
        "605 600 254:1 /var/lib/docker/containers/abc/hosts /etc/hosts rw - ext4 /dev/vda1 rw\n";
    const Fixture fixture;
    const auto disks = list_drives_from(list_volumes_from(
        parse_mountinfo(CONTAINER), sources_for(fixture, {{"/", {5000, 100}}, {"/etc/hosts", {9, 9}}})));
    EXPECT_EQ(rows(disks), (std::vector<Row>{{"/", "/", StorageKind::Internal, MediaKind::Undetermined, "dev:0:60"}}));
}

// No mount here shows the top of its file system, yet these are not dropped like the laptop's bind
// of /data. One mount per device number remains: / for 0:31, and for 0:45 the first in the table,
// /data.
TEST(DiskListing, BtrfsSubvolumesListTheDeviceOnce) {
    constexpr std::string_view BTRFS =
        "30 1 0:31 /@ / rw - btrfs /dev/nvme0n1p2 rw,subvol=/@\n"
        "31 30 0:31 /@home /home rw - btrfs /dev/nvme0n1p2 rw,subvol=/@home\n"
        "32 30 0:45 /@data /data rw - btrfs /dev/sde1 rw,subvol=/@data\n"
        "33 30 0:45 /@more /more rw - btrfs /dev/sde1 rw,subvol=/@more\n";
    const Fixture fixture;
    const auto disks = list_drives_from(list_volumes_from(
        parse_mountinfo(BTRFS),
        sources_for(fixture, {{"/", {5000, 100}}, {"/home", {5000, 100}}, {"/data", {7, 1}},
                              {"/more", {7, 1}}})));
    ASSERT_EQ(disks.size(), 2u);
    EXPECT_EQ(disks[0].mount_path, "/");
    EXPECT_EQ(disks[1].mount_path, "/data");
}

TEST(DiskListing, WhatTheDesktopMountsUnderMediaIsRemovable) {
    // Devices that say nothing of themselves (no sysfs entry): only where they are mounted tells.
    constexpr std::string_view TABLE =
        "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
        "40 22 8:65 / /media/ann/Photos rw - exfat /dev/sde1 rw\n"
        "41 22 8:81 / /run/media/ann/Backup\\040Disk rw - ext4 /dev/sdf1 rw\n"
        "42 22 8:97 / /mnt/data rw - ext4 /dev/sdg1 rw\n"
        "43 22 8:113 / /srv/media/disk rw - ext4 /dev/sdh1 rw\n"
        "44 22 0:52 / /media/nas rw - cifs //nas/share rw\n"
        "45 22 0:53 / /run/user/1000/doc rw - fuse.portal portal rw\n";
    const Fixture fixture;
    std::map<std::string, VolumeSpace> sizes;
    for (const char* mount :
         {"/", "/media/ann/Photos", "/run/media/ann/Backup Disk", "/mnt/data", "/srv/media/disk", "/media/nas"})
        sizes[mount] = {1000, 400};
    const auto disks = list_drives_from(list_volumes_from(parse_mountinfo(TABLE), sources_for(fixture, sizes)));
    std::vector<std::tuple<std::string, StorageKind, bool>> seen;
    for (const DiskInfo& d : disks) seen.emplace_back(d.mount_path.native(), d.storage, d.removable);
    // Only /media and /run/media at the start of the path count: /srv/media/disk stays Internal.
    // The share under /media stays Network and is not removable, so its file system type outweighs
    // its place.
    const std::vector<std::tuple<std::string, StorageKind, bool>> expected = {
        {"/", StorageKind::Internal, false},
        {"/run/media/ann/Backup Disk", StorageKind::External, true},
        {"/mnt/data", StorageKind::Internal, false},
        {"/srv/media/disk", StorageKind::Internal, false},
        {"/media/nas", StorageKind::Network, false},
        {"/media/ann/Photos", StorageKind::External, true},
    };
    EXPECT_EQ(seen, expected);
}

TEST(DiskListing, NetworkVolumeWithoutAnAnswerIsLeftOut) {
    constexpr std::string_view TABLE =
        "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
        "26 22 0:50 / /mnt/dead rw - nfs4 dead:/export rw\n";
    const Fixture fixture;
    std::vector<std::pair<std::string, bool>> asked;
    VolumeSources sources = sources_for(fixture, {{"/", {5000, 100}}});
    // The copy has to be taken before the next statement replaces the callback, as the new one
    // still needs the old answers. It is captured by reference and must live until the listing is
    // done.
    const SpaceQuery answers = sources.space;
    sources.space = [&](const fs::path& mount, bool network) {
        asked.emplace_back(mount.native(), network);
        return answers(mount, network);  // the dead server gives no size in time
    };
    const auto disks = list_drives_from(list_volumes_from(parse_mountinfo(TABLE), sources));
    // Each volume is asked for exactly once, in table order, and the flag marks the NFS mount as
    // network.
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, bool>>{{"/", false}, {"/mnt/dead", true}}));
    ASSERT_EQ(disks.size(), 1u);
    EXPECT_EQ(disks[0].mount_path, "/");
}

// The entry at "/mnt/a/" is the same place as "/mnt/a" and loses to the earlier one, so id1 is
// missing from the result. "DATA" and "data" are equal when case is ignored and keep their input
// order, id0 before id2.
TEST(DiskListing, SameMountPathOnceAndEqualNamesKeepTheirOrder) {
    std::vector<VolumeEntry> volumes(4);
    const char* mounts[] = {"/mnt/a", "/mnt/a/", "/mnt/b", "/mnt/c"};
    const char* names[] = {"DATA", "first", "data", "Backup"};
    for (int i = 0; i < 4; ++i) {
        volumes[i].mount_path = mounts[i];
        volumes[i].label = names[i];
        volumes[i].fs_name = "ext4";
        volumes[i].total_bytes = 10;
        volumes[i].volume_id = std::string("id") + std::to_string(i);
    }
    volumes.push_back(volumes[0]);
    volumes.back().fs_name = "NFS4";
    volumes.back().mount_path = "/mnt/n";
    volumes.back().label = "Ärchiv";
    volumes.back().volume_id.clear();
    const auto disks = list_drives_from(volumes);
    std::vector<std::string> order;
    for (const DiskInfo& d : disks) order.push_back(*d.volume_id);
    // The last entry has no id, so one is put together from label, total size and file system
    // name. The capital "NFS4" must still be recognised as a network type.
    EXPECT_EQ(order, (std::vector<std::string>{"id3", "id0", "id2", "meta:Ärchiv:10:NFS4"}));
    EXPECT_EQ(disks.back().storage, StorageKind::Network);
}

TEST(DiskListing, ThisMachineListsTheRoot) {
    const auto disks = list_drives();
    ASSERT_FALSE(disks.empty());
    EXPECT_EQ(disks.front().mount_path, "/");
    EXPECT_GT(disks.front().total_bytes, 0u);
    EXPECT_TRUE(disks.front().volume_id.has_value());
}

}  // namespace
}  // namespace qf
