/*
 * Turns the mounted volumes into the list of disks to show. Each volume becomes one DiskInfo with
 * a name, an id and a storage kind, unless its mount path is already in the list; the result is
 * then sorted.
 */
#include "core/disks.h"

#include <algorithm>

#include "core/path_compare.h"
#include "core/scan_context.h"
#include "core/unicode_text.h"

namespace qf {
namespace {

// Where the desktop mounts what the user plugs in (udisks: /media/USER/LABEL on Debian,
// /run/media/USER/LABEL elsewhere): whatever the device says, it is a removable disk.
bool mounted_as_removable(std::string_view mount) {
    return mount.starts_with("/media/") || mount.starts_with("/run/media/");
}

StorageKind storage_of(const VolumeEntry& volume, std::string_view mount) {
    // Network goes first, so that a share mounted under /Volumes/ or /media/ is not taken for an
    // external disk.
    if (is_network_fs_name(volume.fs_name)) return StorageKind::Network;
    if (volume.removable || mount.starts_with("/Volumes/") || mounted_as_removable(mount)) return StorageKind::External;
    // Linux has no drive letters to ask the bus of; every block device is asked instead.
    if (volume.external_bus) return StorageKind::External;
    return StorageKind::Internal;
}

}  // namespace

std::pair<int, std::string> disk_sort_key(const DiskInfo& disk) {
    // Pairs compare by the number first, so "/" leads whatever its name; "apple" then comes before
    // "Zebra".
    return {paths_equal(disk.mount_path, "/") ? 0 : 1, lower_full(disk.name)};
}

bool compare_disk_entries(const DiskInfo& a, const DiskInfo& b) { return disk_sort_key(a) < disk_sort_key(b); }

std::vector<DiskInfo> list_drives_from(const std::vector<VolumeEntry>& volumes) {
    std::vector<DiskInfo> disks;
    for (const VolumeEntry& volume : volumes) {
        const std::string mount = lossy_utf8(volume.mount_path.native());
        const std::string fs_text = lossy_utf8(volume.fs_name);
        if (std::any_of(disks.begin(), disks.end(),
                        [&](const DiskInfo& kept) { return paths_equal(kept.mount_path, volume.mount_path); }))
            continue;
        DiskInfo disk;
        disk.media = volume.media;
        disk.name = volume.label.empty() ? mount : lossy_utf8(volume.label);
        disk.mount_path = volume.mount_path;
        disk.fs_name = fs_text;
        // Without an id one is built from lasting traits: "USB" with 1000 bytes of exfat gives
        // "meta:USB:1000:exfat". Free space is left out because it changes with use.
        disk.volume_id = volume.volume_id.empty()
                             ? "meta:" + disk.name + ":" + std::to_string(volume.total_bytes) + ":" + fs_text
                             : volume.volume_id;
        disk.total_bytes = volume.total_bytes;
        disk.free_bytes = volume.free_bytes;
        // A mount under /media/ makes a disk removable, but not a network share.
        disk.removable = volume.removable || (!is_network_fs_name(volume.fs_name) && mounted_as_removable(mount));
        disk.read_only = volume.read_only;
        disk.storage = storage_of(volume, mount);
        disks.push_back(std::move(disk));
    }
    // Stable, so disks with equal keys keep the order of the volume list.
    std::stable_sort(disks.begin(), disks.end(), compare_disk_entries);
    return disks;
}

std::vector<DiskInfo> list_drives() { return list_drives_from(list_volumes(PROBE_TIMEOUT)); }

}  // namespace qf
