/*
 * Answers questions about a flat tree by following the indices stored in its nodes: parent links
 * upward for paths, ancestors and containment, child runs downward for a lookup by path. Index
 * checks go through one accessor that ends the program on a bad index. Labels hold views into the
 * nodes' names, so they must not outlive the node list.
 */
#include "core/tree_query.h"

#include <algorithm>
#include <string>

#include "platform/thread.h"

namespace qf {
namespace {

// The start node counts as well, so a node meets itself. The walk ends at the root, whose parent
// is NO_NODE.
bool walk_meets(const std::vector<TreeNode>& nodes, std::uint32_t from, std::uint32_t target) {
    for (std::uint32_t at = from; at != NO_NODE; at = node_at(nodes, at).parent) {
        if (at == target) return true;
    }
    return false;
}

}  // namespace

const TreeNode& node_at(const std::vector<TreeNode>& nodes, std::uint32_t index) {
    if (index >= nodes.size()) die("node index out of range");
    return nodes[index];
}

NodeLabel node_label_text(const std::vector<TreeNode>& nodes, std::uint32_t index) {
    const TreeNode& node = node_at(nodes, index);
    const std::string_view name = node.name;
    switch (node.kind) {
        case NodeKind::Locations:
            // The name alone is not enough, since a real folder may be called "my locations"; the
            // kind and the missing parent are required too. The number shown is the current child
            // count, not the one written in the name.
            if (node.parent == NO_NODE && is_locations_name(name))
                return {LabelForm::Counted, "tree.locations", node.child_count, name};
            break;
        case NodeKind::Folder:
            if (node.category == UNREADABLE_MARK) return {LabelForm::Named, "tree.unreadable", 0, name};
            break;
        case NodeKind::Lump:
            return {LabelForm::Counted, "tree.smaller_files", lump_count(node), name};
        case NodeKind::Space:
            if (name == SPACE_NODE_NAME) return {LabelForm::Fixed, "tree.hidden", 0, name};
            break;
        case NodeKind::File:
            break;
    }
    // Reached by every case that left the switch: plain files, readable folders and synthetic
    // nodes with another name.
    return {LabelForm::Name, {}, 0, name};
}

std::optional<std::filesystem::path> node_path(const std::vector<TreeNode>& nodes, std::uint32_t index) {
    std::vector<std::string_view> names;
    for (std::uint32_t at = index;;) {
        const TreeNode& node = node_at(nodes, at);
        if (node.kind != NodeKind::Folder && node.kind != NodeKind::File) return std::nullopt;
        names.push_back(node.name.view());
        // A node directly under a Locations root is itself a scan root and carries its full path,
        // so the climb stops there.
        if (node.parent == NO_NODE || node_at(nodes, node.parent).kind == NodeKind::Locations) break;
        at = node.parent;
    }
    std::string path(names.back());
    // `names` runs from the node up to the scan root, so it is joined backwards, starting after
    // the root's name.
    for (auto it = names.rbegin() + 1; it != names.rend(); ++it) {
        // A scan root of "/" already ends in a slash: "/" and "usr" give "/usr", while "/home" and
        // "a" give "/home/a".
        if (!path.ends_with('/')) path += '/';
        path += *it;
    }
    return std::filesystem::path(std::move(path));
}

std::optional<std::uint32_t> find_node_by_path(const std::vector<TreeNode>& nodes,
                                               const std::filesystem::path& relative) {
    std::uint32_t current = 0;
    // Called for its check only: an empty node list ends the program here.
    node_at(nodes, current);
    for (const auto& part : relative) {
        const std::string& name = part.native();
        if (name.empty() || name == "/" || name == "." || name == "..") continue;
        const TreeNode& node = nodes[current];
        std::optional<std::uint32_t> match;
        // Children are ordered by size, not by name, so the run is searched from front to back.
        for (std::uint32_t c = 0; c < node.child_count; ++c) {
            const std::uint32_t ci = node.first_child + c;
            const TreeNode& child = node_at(nodes, ci);
            if ((child.kind == NodeKind::Folder || child.kind == NodeKind::File) && child.name == name) {
                match = ci;
                break;
            }
        }
        if (!match) return std::nullopt;
        current = *match;
    }
    // Still 0, the root, when `relative` had no part that counts.
    return current;
}

std::vector<std::uint32_t> ancestors(const std::vector<TreeNode>& nodes, std::uint32_t index) {
    std::vector<std::uint32_t> chain;
    for (std::uint32_t at = index; at != NO_NODE; at = node_at(nodes, at).parent) chain.push_back(at);
    // The climb gathers the node first and the root last; callers get the opposite order.
    std::reverse(chain.begin(), chain.end());
    return chain;
}

bool is_within_any(std::span<const std::uint32_t> listed, const std::vector<TreeNode>& nodes,
                   std::uint32_t index) {
    return std::any_of(listed.begin(), listed.end(),
                       [&](std::uint32_t b) { return walk_meets(nodes, index, b); });
}

std::vector<std::uint32_t> ids_within_node(std::span<const std::uint32_t> listed,
                                           const std::vector<TreeNode>& nodes, std::uint32_t index) {
    std::vector<std::uint32_t> inside;
    for (std::uint32_t d : listed) {
        // Climbs from the listed node towards `index`, the reverse of is_within_any. A listed
        // index that occurs twice is returned twice.
        if (walk_meets(nodes, d, index)) inside.push_back(d);
    }
    return inside;
}

}  // namespace qf
