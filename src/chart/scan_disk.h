// The disk a scan lies on, for the centre disc's share of the whole disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace qf {

struct DiskInfo;

// The size of the listed disk whose mount path leads `root` with the most components (the
// later one on a tie), so a folder on a volume mounted inside another volume counts against
// the inner one; none when no listed disk holds the root.
std::optional<std::uint64_t> scan_disk_total(const std::vector<DiskInfo>& disks, const std::filesystem::path& root);

}  // namespace qf
