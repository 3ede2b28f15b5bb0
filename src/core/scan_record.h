// One open scan. The scan management owns the list of these; lookups over open scans,
// the cleanup queue and the duplicate search read it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/scan_types.h"
#include "core/tree.h"

namespace qf {

struct ScanRecord {
    ScanTarget target;                               // what was scanned; lookups read its `root`
    std::vector<std::uint8_t> removed;               // one mark per node: 1 = moved to the Trash this run
    std::vector<std::uint32_t> cleanup_queue;        // node indices queued for cleanup
    std::optional<std::string> disconnected_name;    // set only when the tree's disconnected flag is
    std::shared_ptr<const ScanTree> tree;            // replaced whole, never edited in place
    std::uint64_t scan_id = 0;                       // unique for the life of the process
    std::uint64_t generation = 0;                    // raised on every tree replacement or change of marks
};

}  // namespace qf
