#include "core/scan_by_id.h"

namespace qf {

std::optional<std::size_t> scan_index_by_id(std::span<const ScanRecord> scans, std::uint64_t scan_id) {
    for (std::size_t i = 0; i < scans.size(); ++i) {
        if (scans[i].scan_id == scan_id) return i;
    }
    return std::nullopt;
}

}  // namespace qf
