// One scan target (a folder or a whole disk) into a finished tree: the root's context with
// its excluded mount points and network decision, the walk, a final probe when folders could
// not be read, the "System & hidden space" node of a whole disk, and the tree.
#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "core/scan_context.h"
#include "core/scan_types.h"
#include "core/tree.h"
#include "platform/mounts.h"

namespace qf {

// Excluded when the root is the bare root "/".
inline constexpr std::array<std::string_view, 8> PSEUDO_FS_PATHS = {
    "/dev", "/proc", "/sys", "/run", "/Volumes", "/System/Volumes", "/mnt", "/media",
};

// Scans one target; never fails (an unreadable root, a vanished disk and a cancelled job all
// give a tree). `mount_table` replaces the live mount table (tests pass fixtures).
ScanTree scan_target(const ScanTarget& target, ScanProgress& progress,
                     const std::vector<MountEntry>* mount_table = nullptr);

// Scans the targets into one tree: exactly one target as scan_target does; none or several
// each walked as a folder (its name the path as given) below one Locations root named by
// locations_name, in the order given. The "--scan" mode and the scanner worker both scan
// through here. `mount_table` replaces the live mount table (tests pass fixtures).
ScanTree scan_paths(const std::vector<ScanTarget>& targets, ScanProgress& progress,
                    const std::vector<MountEntry>* mount_table = nullptr);

// The context of one root: volumes mounted below it excluded (and the pseudo file systems
// for "/"), the network decision, hard-link de-duplication, the root's identity.
// `mount_table` replaces the live mount table (tests pass fixtures).
std::unique_ptr<ScanContext> root_exclusions(const std::filesystem::path& root, ScanProgress& progress,
                                             const std::vector<MountEntry>* mount_table = nullptr);

// The root path as an entry name: its exact bytes.
std::string root_entry_name(const std::filesystem::path& root);

// Seconds since `start` as a 64-bit float; 0 when the clock reads earlier.
double seconds_since(MonoTime start);

}  // namespace qf
