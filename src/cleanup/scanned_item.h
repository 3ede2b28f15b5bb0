// A queued node as the scan saw it, for every look at the disk that cleanup makes (queueing,
// the dialog's check, the move): the scan's root with the identity it had when the scan
// started, the names below it, the kind the scan found, and the mounts the scan stepped over
// at or below it. Such an item is reached from its root with no link followed
// (examine_scanned_item), never through a path resolved afresh.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/scan_record.h"
#include "platform/file_identity.h"
#include "platform/resolve_beneath.h"

namespace qf {

struct ScannedItem {
    std::filesystem::path path;                 // the root joined with the names, as the tree spells it
    std::filesystem::path root;                 // the scan's root as given
    std::optional<FileIdentity> root_identity;  // the root when the scan started
    std::filesystem::path relative;             // the names below the root
    bool folder = false;                        // the scan found a folder (else a file)
    std::vector<std::filesystem::path> skipped_mounts = {};  // at or below the item, relative to the root
};

// The item of `node`; none for a node without a path and for the root itself.
std::optional<ScannedItem> scanned_item(const ScanTree& tree, std::uint32_t node);
std::optional<ScannedItem> scanned_item(const ScanRecord& scan, std::uint32_t node);

// Why the item is not what the scan saw.
enum class ItemChange : std::uint8_t {
    Changed,     // a link or another kind where the scan saw a folder or file, or the root replaced
    Gone,        // it no longer exists
    Unreachable, // it could not be looked at (refused, or its disk is gone)
};

struct ExaminedItem {
    std::optional<BeneathItem> resolved;  // the item, held through its parent folder
    std::optional<ItemChange> change;     // set when `resolved` is not
    std::string error;                    // the system's words when it could not be looked at
};

// Reaches the item from its root with no link followed and checks its kind against the
// scan's. Touches the disk: never on the UI thread.
ExaminedItem examine_scanned_item(const ScannedItem& item);

}  // namespace qf
