// The mounted volumes worth offering as disks, from the mount table, statvfs and the
// device information under sysfs and /dev/disk. Everything is read below a system root
// folder, so tests can hand in a fixture tree instead of the real "/".
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mounts.h"
#include "platform/volume_usage.h"

namespace qf {

enum class MediaKind : std::uint8_t { Hdd, Ssd, Undetermined };

struct VolumeEntry {
    std::string label;                // file-system label, else the mount point's last name, else "/"
    std::string fs_name;              // as the mount table gives it
    std::filesystem::path mount_path;
    std::uint64_t total_bytes = 0;    // 0 when the size could not be read
    std::uint64_t free_bytes = 0;
    bool removable = false;           // the device says it is removable
    bool read_only = false;           // mounted read-only
    MediaKind media = MediaKind::Undetermined;
    bool external_bus = false;        // the device hangs off USB or an SD/MMC host
    std::string volume_id;            // file-system UUID, else "dev:MAJOR:MINOR"
};

// The size of the volume mounted at a path; nothing when it cannot be had (in time).
using SpaceQuery = std::function<std::optional<VolumeUsage>(const std::filesystem::path& mount, bool network)>;

struct VolumeSources {
    std::filesystem::path system_root = "/";  // sys/ and dev/disk/ are read below it
    SpaceQuery space;                          // empty: statvfs, a network volume's under `network_limit`
    std::chrono::milliseconds network_limit{8000};
};

inline constexpr std::string_view SYSTEM_MOUNT_PREFIXES[] = {
    "/System/Volumes", "/private/var/vm", "/Library/Developer/CoreSimulator", "/snap/", "/boot/efi", "/proc", "/sys",
    "/dev"};
inline constexpr std::string_view SYSTEM_FS_NAMES[] = {"tmpfs",   "devfs",    "autofs",  "nullfs",
                                                       "overlay", "squashfs", "devtmpfs"};

// True for a mount point or file system the disk list hides whatever its device.
bool is_system_mount(std::string_view mount, std::string_view fs_name);

// The one rule set for a single mount table line: "/" always; otherwise a block-device or
// network file system, not a bind mount of part of one, and not a system mount.
bool listed_as_disk(const MountEntry& mount);

// One entry per mounted device worth listing, "/" first and always, then in table order: the
// mounts `listed_as_disk` keeps, without further mounts of a device already listed (btrfs
// subvolumes) and without volumes whose size could not be read.
std::vector<VolumeEntry> list_volumes_from(const std::vector<MountEntry>& mounts, const VolumeSources& sources);

// The same for this machine; empty when the mount table cannot be read.
std::vector<VolumeEntry> list_volumes(std::chrono::milliseconds network_limit);

}  // namespace qf
