// The disks the home screen offers for scanning: the mounted volumes worth showing, each
// with its name, identity, size and how it is attached, "/" first and the rest by name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/volumes.h"

namespace qf {

enum class StorageKind : std::uint8_t { Internal = 0, External = 1, Network = 2 };

struct DiskInfo {
    MediaKind media = MediaKind::Undetermined;
    std::string name;
    std::filesystem::path mount_path;
    std::string fs_name;
    std::optional<std::string> volume_id;
    std::uint64_t total_bytes = 0;
    std::uint64_t free_bytes = 0;
    bool removable = false;
    bool read_only = false;
    bool ticked = false;
    StorageKind storage = StorageKind::Internal;
};

// (0 for "/", else 1; the name lower-cased in full Unicode).
std::pair<int, std::string> disk_sort_key(const DiskInfo& disk);
bool compare_disk_entries(const DiskInfo& a, const DiskInfo& b);

// The disks of a volume list (which mounts count as disks is the volume listing's decision),
// each mount path once.
std::vector<DiskInfo> list_drives_from(const std::vector<VolumeEntry>& volumes);

// The disks of this machine. May block on slow devices; a network volume's size is waited
// for at most as long as a folder probe.
std::vector<DiskInfo> list_drives();

}  // namespace qf
