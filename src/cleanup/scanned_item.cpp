#include "cleanup/scanned_item.h"

#include "core/path_compare.h"
#include "core/tree_query.h"

namespace qf {

std::optional<ScannedItem> scanned_item(const ScanRecord& scan, std::uint32_t node) {
    if (!scan.tree) return std::nullopt;
    return scanned_item(*scan.tree, node);
}

std::optional<ScannedItem> scanned_item(const ScanTree& tree, std::uint32_t node) {
    if (node == 0 || node >= tree.nodes.size()) return std::nullopt;
    const auto& nodes = tree.nodes;
    auto path = node_path(nodes, node);
    if (!path) return std::nullopt;
    // The scanned root the node lies in: the tree's root, or for a tree of several locations
    // the location holding it (its paths begin with that root's name).
    std::uint32_t top = node;
    while (nodes[top].parent != NO_NODE && nodes[nodes[top].parent].kind != NodeKind::Locations) top = nodes[top].parent;
    if (top == node) return std::nullopt;
    auto root = node_path(nodes, top);
    if (!root) return std::nullopt;
    auto relative = path_below(*path, *root);
    if (!relative || relative->empty()) return std::nullopt;
    ScannedItem item;
    item.path = std::move(*path);
    item.root = std::move(*root);
    // What the scan recorded of its root belongs to the one root of a tree of one location.
    const ScanRootFacts& facts = tree.root_facts;
    if (top == 0 && facts.known) item.root_identity = FileIdentity{facts.device, facts.inode, FileKind::Folder};
    item.relative = std::move(*relative);
    item.folder = nodes[node].kind == NodeKind::Folder;
    for (const std::string& mount : top == 0 ? facts.skipped_mounts : std::vector<std::string>{}) {
        if (path_below(mount, item.relative)) item.skipped_mounts.emplace_back(mount);
    }
    return item;
}

ExaminedItem examine_scanned_item(const ScannedItem& item) {
    ExaminedItem out;
    auto resolved = resolve_beneath(item.root, item.root_identity, item.relative);
    if (!resolved) {
        switch (resolved.error().failure) {
        case BeneathFailure::RootReplaced:
        case BeneathFailure::Changed: out.change = ItemChange::Changed; break;
        case BeneathFailure::Missing: out.change = ItemChange::Gone; break;
        case BeneathFailure::RootGone:
        case BeneathFailure::Other: out.change = ItemChange::Unreachable; break;
        }
        out.error = resolved.error().error.text;
        return out;
    }
    // The scan lists folders as folders and everything else but links as files.
    const mode_t mode = resolved->item.st_mode;
    if (item.folder ? !S_ISDIR(mode) : (S_ISDIR(mode) || S_ISLNK(mode))) {
        out.change = ItemChange::Changed;
        return out;
    }
    out.resolved = std::move(*resolved);
    return out;
}

}  // namespace qf
