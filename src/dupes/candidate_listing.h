// The first step of a duplicate search: every file under the searched folder that may have a
// copy, from the scan's tree, plus the files that only a listing on disk can name inside
// folders whose small files the scan folded into one "smaller files" node.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/tree.h"
#include "dupes/dupe_records.h"
#include "dupes/root_probe.h"

namespace qf {

// Whether a path lies in a sensitive system or application-data place. The cleanup rules
// own the test; the search receives it.
using SystemPathTest = std::function<bool(const std::filesystem::path&)>;

struct DupeListEntry {
    std::string path;  // native bytes
    std::uint8_t listed_from_disk = 0;  // 1: found on disk inside a lumped folder
};

struct CandidateListing {
    std::vector<DupeListEntry> entries;
    std::uint64_t unreadable = 0;  // lumped folders whose listing on disk failed
};

// The least tree size that lets a file node be listed: min_size / 4, at least 1.
std::uint64_t tree_threshold(std::uint64_t min_size);

// Folders of version control, package managers, build caches, bins and app bundles, which
// are not entered unless packages are included (ASCII case ignored).
bool is_skipped_folder_name(std::string_view name);

// Walks the tree from `root_node` (depth-first, with its own stack). Nothing when `cancel`
// was seen before a folder; a disk flagged gone ends the walk with what was listed.
std::optional<CandidateListing> list_candidates(const ScanTree& tree, std::uint32_t root_node,
                                                const std::filesystem::path& search_root,
                                                std::span<const std::uint8_t> removed, std::uint64_t min_size,
                                                bool include_packages, const SystemPathTest& is_system_path,
                                                DupeProgress& progress, RootProbe& probe);

}  // namespace qf
