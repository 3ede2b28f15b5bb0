// Read-only questions every view asks of a finished tree: what a node is called, where it
// is on disk, which node a relative path names, its ancestors, and whether listed nodes
// contain it. Indices out of range are programming errors and end the program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/tree.h"

namespace qf {

// The node at `index`; ends the program when the index is outside the list.
const TreeNode& node_at(const std::vector<TreeNode>& nodes, std::uint32_t index);

// Which text a node is shown under. Core decides which words apply; the text lookup of the
// settings layer turns this into the words of the current language.
enum class LabelForm : std::uint8_t {
    Name,      // the node's own name (a scan root shows its full path)
    Counted,   // the plural text of `key` with {n} = `count`
    Named,     // the text of `key` with {name} = `name`
    Fixed,     // the text of `key` alone
};

struct NodeLabel {
    LabelForm form = LabelForm::Name;
    std::string_view key;   // text key; empty for Name
    std::uint64_t count = 0;
    std::string_view name;  // the node's stored name (exact bytes; viewed, not copied)
};

NodeLabel node_label_text(const std::vector<TreeNode>& nodes, std::uint32_t index);

// Absolute path of a folder or file: the scan root's path joined with the names below it.
// Locations, lump and space nodes have none.
std::optional<std::filesystem::path> node_path(const std::vector<TreeNode>& nodes, std::uint32_t index);

// The node that `relative` names below the root; root, ".", ".." and empty parts are
// skipped (".." is not resolved). Only folders and files match, byte for byte.
std::optional<std::uint32_t> find_node_by_path(const std::vector<TreeNode>& nodes,
                                               const std::filesystem::path& relative);

// Root first, the node itself last.
std::vector<std::uint32_t> ancestors(const std::vector<TreeNode>& nodes, std::uint32_t index);

// True when one of `listed` is `index` or one of its ancestors.
bool is_within_any(std::span<const std::uint32_t> listed, const std::vector<TreeNode>& nodes,
                   std::uint32_t index);

// The listed indices, in list order, that are `index` or lie inside it.
std::vector<std::uint32_t> ids_within_node(std::span<const std::uint32_t> listed,
                                           const std::vector<TreeNode>& nodes, std::uint32_t index);

}  // namespace qf
