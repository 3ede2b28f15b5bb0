// The folder walker: one folder and everything below it becomes one Folder entry. Files
// beyond the largest 200 of a folder fold into one "smaller files" entry; sub-folders are
// scanned in parallel on the process-wide work-stealing pool. The walk never fails: every
// failure ends up in the returned entry and in the progress counters. However deep the tree,
// no thread's stack grows with it (folders are tasks, not calls), and the folder descriptors
// the walk keeps open are bounded whatever the tree's shape.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/scan_context.h"
#include "core/tree.h"
#include "core/walk_records.h"
#include "platform/dir_reader.h"

namespace qf {

inline constexpr std::size_t MAX_FILES_PER_FOLDER = 200;
inline constexpr std::string_view LUMP_NAME = "smaller files";

// A sub-folder found by the directory reading and not yet scanned.
struct PendingFolder {
    std::string path;  // the parent's path joined with the exact name; empty where no skip rule applies
    std::string name;  // exact bytes; becomes the entry's name and is what is opened below the parent
};

// Scans the folder at `path` at `depth` with everything below it into the context's record
// store (names into its name store; both must be set). `live` is the byte counter of the
// root's direct sub-folder this folder belongs to (none for the root itself).
WalkRecord walk_folder(const std::string& path, std::string_view name, std::uint64_t depth, ScanContext& context,
                       std::atomic<std::uint64_t>* live);

// The same as nested entries; the context's stores are made when it has none.
ScanEntry scan_dir_recursive(const std::string& path, std::string_view name, std::uint64_t depth, ScanContext& context,
                             std::atomic<std::uint64_t>* live);

// True when the sub-folder at `path` (to be scanned at `depth`) must not be entered.
bool should_skip_dir(const ScanContext& context, std::string_view path, std::string_view name, std::uint64_t depth);

// True when this file's bytes are to be counted: the first sighting of (device, inode) in
// this root. Further links to a file already counted give false.
bool first_sighting(ScanContext& context, const FileId& id);

// Before each root: clears `disk_gone`, the current folder and the live list.
void reset_progress(ScanProgress& progress);

// After a read error: probes the root unless one was taken less than PROBE_MIN_GAP ago.
// True when the probe found the disk gone.
bool probe_after_error(ScanContext& context);

// A path spelled for comparison: repeated and trailing separators and "." parts dropped,
// so "/a//b/" and "/a/./b" give "/a/b".
std::string path_key(std::string_view path);

// `base` joined with one more component.
std::string join_path(std::string_view base, std::string_view name);

}  // namespace qf
