// The three edits a user makes to a scan's cleanup queue, each recorded on the undo stack,
// and the rules that refuse an addition.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cleanup/cleanup_state.h"
#include "core/scan_record.h"

namespace qf {

enum class QueueRefusalKind : std::uint8_t {
    NoScan,         // no scan is shown
    MoveRunning,    // a move to the Trash or a put-back runs ("trash.wait")
    NoPath,         // a lump, a space node or a group root
    Root,           // the scan's root
    Removed,        // the node or a folder above it went to the Trash
    Protected,      // a protected place ("trash.protected")
    AlreadyQueued,  // the node or a folder above it is queued
};

struct QueueRefusal {
    QueueRefusalKind kind = QueueRefusalKind::NoScan;
    std::string notice;  // the notice to show; empty for the silent refusals
};

// The tests that need no disk, in the queue's order (no scan, a move or put-back running, no
// path, the root, removed): the node's path when none refuses it. The protection rules and
// the queue's own contents decide the rest when it is queued.
std::expected<std::filesystem::path, QueueRefusal> queue_candidate(const CleanupState& state,
                                                                    const std::vector<ScanRecord>& scans,
                                                                    std::optional<std::size_t> current_scan,
                                                                    std::uint32_t node);

// Adds `node` of the shown scan to its queue, folding queued items inside it into it. The
// protection rules read the disk here: the window queues through queue_requests.h instead.
std::expected<void, QueueRefusal> queue_for_cleanup(CleanupState& state, std::vector<ScanRecord>& scans,
                                                     std::optional<std::size_t> current_scan, std::uint32_t node);

// The same with the protection verdict of the node's path already worked out (off the UI
// thread, for a batch): `protection` is the translated reason, or nothing when not protected.
std::expected<void, QueueRefusal> queue_checked_for_cleanup(CleanupState& state, std::vector<ScanRecord>& scans,
                                                             std::optional<std::size_t> current_scan,
                                                             std::uint32_t node,
                                                             const std::optional<std::string>& protection);

// Removes the entry at `position` of the shown scan's queue; nothing while a move or a put-back runs.
void unqueue_at(CleanupState& state, std::vector<ScanRecord>& scans, std::optional<std::size_t> current_scan,
                std::uint64_t position);

// Empties the queue of the scan at `scan_index`; nothing while a move or a put-back runs or for a bad index.
void clear_cleanup_queue(CleanupState& state, std::vector<ScanRecord>& scans, std::uint64_t scan_index);

// One mark per node: 1 when the node or any folder above it is marked removed. One forward
// pass over the breadth-first list (a parent always comes before its children).
std::vector<std::uint8_t> removed_in_effect(const std::vector<TreeNode>& nodes, std::span<const std::uint8_t> marks);

// True when `node` or a folder above it is marked removed.
bool is_removed_in_effect(const std::vector<TreeNode>& nodes, std::span<const std::uint8_t> marks,
                          std::uint32_t node);

}  // namespace qf
