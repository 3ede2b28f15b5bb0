// Entries, jobs and dialogs name a scan by its id; its position in the list may change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/scan_record.h"

namespace qf {

// The index of the first open scan with this id.
std::optional<std::size_t> scan_index_by_id(std::span<const ScanRecord> scans, std::uint64_t scan_id);

}  // namespace qf
