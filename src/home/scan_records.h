// Finished scans becoming open scans, the names of disks that went away during a scan, and
// the refresh of an item that came back from the Trash.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/scan_types.h"
#include "core/scan_workers.h"
#include "core/tree.h"

namespace qf {

struct App;

struct MergedScan {
    std::size_t index = 0;  // the record's place in `scans`
    bool replaced = false;  // an open scan of the same root was replaced in place
};

// Adds the finished root as an open scan, or replaces the open scan of the same root (and
// volume, when both have one) in place; the old record is freed in the background.
// When `replaced` is set and that record was on screen, the caller shows the new one at the
// same index, so the rings page never loses its scan.
MergedScan merge_scan_result(App& app, ScanTarget target, ScanTree tree);

// The name a scan's root goes by: the listed disk's name when the root is a disk's mount
// path, else the root's display path.
std::string root_display_name(const App& app, const ScanTarget& target);

// The script bits (1 Hangul, 2 Arabic, 4 Hebrew, 8 Thai, 16 Devanagari) of one name; an
// all-ASCII name gives 0 without being decoded.
std::uint8_t script_bits_of_name(std::string_view name);

// Notes the scripts and non-ASCII characters of the names of `nodes` for the font atlas: every
// tree that comes to be shown (a scan, a folder rescan, a tree the duplicate search rebuilt).
void note_tree_glyphs(App& app, const std::vector<TreeNode>& nodes);

// The names of the disconnected roots among `results`, in order: the listed disk's name when
// the root is a disk's mount path, else the root's display path.
std::vector<std::string> disconnected_root_names(const App& app, const std::vector<ScanResult>& results);

// The notice naming them, none for an empty list.
std::optional<std::string> disconnected_notice(const std::vector<std::string>& names);

// After an item came back from the Trash: clears the removed mark of its node (raising the
// scan's generation, so caches keyed on it refresh); when the tree lacks the item, queues a
// silent folder rescan of the shallowest part of its path the tree lacks (not twice). Nothing
// for an unknown scan id or a path outside the scan's root.
void refresh_path_in_scan(App& app, std::uint64_t scan_id, const std::filesystem::path& path);

}  // namespace qf
