// One open scan. The scan management owns the list of these; lookups over open scans,
// the cleanup queue and the duplicate search read it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/cleanup_queue_record.h"
#include "core/scan_types.h"
#include "core/tree.h"

namespace qf {

struct ScanRecord {
    ScanTarget target;                               // what was scanned; lookups read its `root`
    // One mark per node, 1 = moved to the Trash this run; empty until the first move (a byte a
    // node, 3 MB on 3 million nodes): read it through removed_mark, set it through mark_removed.
    std::vector<std::uint8_t> removed;
    CleanupQueue cleanup_queue;                      // node indices queued for cleanup; the cleanup subsystem edits it
    std::optional<std::string> disconnected_name;    // set only when the tree's disconnected flag is
    std::shared_ptr<const ScanTree> tree;            // replaced whole, never edited in place
    std::uint64_t scan_id = 0;                       // unique for the life of the process
    std::uint64_t generation = 0;                    // raised on every tree replacement or change of marks
};

// The removed mark of `node` (0 past the marks' end).
inline std::uint8_t removed_mark(const ScanRecord& record, std::uint32_t node) {
    return node < record.removed.size() ? record.removed[node] : 0;
}

// Marks `node` of the record's tree removed, making the marks at the first one.
inline void mark_removed(ScanRecord& record, std::uint32_t node) {
    const std::size_t nodes = record.tree ? record.tree->nodes.size() : 0;
    if (node >= nodes) return;
    if (record.removed.size() < nodes) record.removed.resize(nodes, 0);
    record.removed[node] = 1;
}

}  // namespace qf
