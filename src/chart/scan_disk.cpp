/*
 * Compares the listed disks against a scan's root and keeps the total of the deepest mount that
 * leads it.
 */
#include "chart/scan_disk.h"

#include "core/disks.h"
#include "core/path_compare.h"

namespace qf {

std::optional<std::uint64_t> scan_disk_total(const std::vector<DiskInfo>& disks, const std::filesystem::path& root) {
    std::optional<std::uint64_t> total;
    std::size_t deepest = 0;
    for (const DiskInfo& disk : disks) {
        // An entry without a mount path would lead every path.
        if (disk.mount_path.empty() || !path_below(root, disk.mount_path)) continue;
        const std::size_t depth = path_parts(disk.mount_path).size();
        // For root /data/x, mount /data/x replaces /data; >= lets a later equal entry win.
        if (!total || depth >= deepest) {
            deepest = depth;
            total = disk.total_bytes;
        }
    }
    return total;
}

}  // namespace qf
