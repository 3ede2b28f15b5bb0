// The recently used folders, and freeing scan data off the UI thread.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "core/scan_record.h"

namespace qf {

inline constexpr std::size_t RECENT_FOLDERS_MAX = 6;

// Moves `folder` to the front of the recent folders (an equal entry, however spelled, is
// removed first) and keeps at most six.
void remember_recent_folder(std::vector<std::filesystem::path>& recent_folders, std::filesystem::path folder);

// Drops a forgotten or replaced scan on a short-lived "free-scan" thread, so a large tree
// never stalls a frame; on the calling thread when no thread can be started.
void free_in_background(ScanRecord record);

// The same for one reference to a replaced tree.
void release_tree_in_background(std::shared_ptr<const ScanTree> tree);

}  // namespace qf
