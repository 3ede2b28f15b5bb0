// Read-only questions about the open scans: which scan already covers a folder, which node
// of a rebuilt tree is an old node, and which folders of a scan could not be read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/scan_record.h"
#include "core/tree.h"

namespace qf {

// The path is the scan's root.
struct RootMatch {
    std::shared_ptr<const ScanTree> tree;
};

// The path is a folder inside the scan; its size and file count at the time of the lookup.
struct InsideMatch {
    std::uint64_t size = 0;
    std::uint64_t files = 0;
};

struct ScanMatch {
    std::size_t scan = 0;
    std::uint32_t node = 0;
    std::variant<RootMatch, InsideMatch> detail;
};

// The open scan that holds `path` as its root, else the one with the deepest root holding
// it as a folder (the earlier scan among equally deep roots).
std::optional<ScanMatch> find_scan_for_path(std::span<const ScanRecord> scans, const std::filesystem::path& path);

// The node of `new_nodes` with the path that `old_index` had in `old_nodes`.
std::optional<std::uint32_t> find_node_for_path(const std::vector<TreeNode>& old_nodes,
                                                const std::vector<TreeNode>& new_nodes,
                                                const std::filesystem::path& root, std::uint32_t old_index);

// Folders of the home folder that are shown first when they cannot be read.
inline constexpr std::string_view HOME_PRIVACY_FOLDERS[] = {"Documents", "Desktop", "Downloads",
                                                            "Library/Mobile Documents"};
inline constexpr std::size_t UNREADABLE_SHOWN = 3;

struct UnreadableItem {
    std::uint8_t order_class = 2;  // 0 a private home folder, 1 elsewhere in home, 2 outside home
    std::uint64_t depth = 0;       // components of the path
    std::filesystem::path path;
};

struct UnreadableSummary {
    std::vector<std::string> shown;  // at most UNREADABLE_SHOWN texts
    std::uint64_t more = 0;          // further unreadable folders
};

// The next unreadable folder at or after `position` (which is moved past it), or nothing.
std::optional<UnreadableItem> next_unreadable_folder(const std::vector<TreeNode>& nodes, std::size_t& position,
                                                     const std::optional<std::filesystem::path>& home);

UnreadableSummary unreadable_folders(const ScanTree& tree, const std::optional<std::filesystem::path>& home);

}  // namespace qf
