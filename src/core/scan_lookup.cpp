#include "core/scan_lookup.h"

#include <algorithm>

#include "core/path_compare.h"
#include "core/tree_query.h"
#include "core/unicode_text.h"

namespace qf {

std::optional<ScanMatch> find_scan_for_path(std::span<const ScanRecord> scans, const std::filesystem::path& path) {
    for (std::size_t i = 0; i < scans.size(); ++i) {
        if (paths_equal(scans[i].target.root, path)) return ScanMatch{i, 0, RootMatch{scans[i].tree}};
    }
    std::optional<ScanMatch> best;
    std::size_t best_weight = 0;
    for (std::size_t i = 0; i < scans.size(); ++i) {
        const auto relative = path_below(path, scans[i].target.root);
        if (!relative || !scans[i].tree) continue;
        const auto& nodes = scans[i].tree->nodes;
        const auto node = find_node_by_path(nodes, *relative);
        if (!node) continue;
        const TreeNode& found = nodes[*node];
        if (found.kind != NodeKind::Folder && found.kind != NodeKind::Locations) continue;
        const std::size_t weight = path_parts(scans[i].target.root).size();
        if (!best || weight > best_weight) {
            best = ScanMatch{i, *node, InsideMatch{found.size, found.files}};
            best_weight = weight;
        }
    }
    return best;
}

std::optional<std::uint32_t> find_node_for_path(const std::vector<TreeNode>& old_nodes,
                                                const std::vector<TreeNode>& new_nodes,
                                                const std::filesystem::path& root, std::uint32_t old_index) {
    if (old_index == 0) return 0;
    if (old_index >= old_nodes.size()) return std::nullopt;
    const auto path = node_path(old_nodes, old_index);
    if (!path) return std::nullopt;
    const auto relative = path_below(*path, root);
    if (!relative) return std::nullopt;
    return find_node_by_path(new_nodes, *relative);
}

std::optional<UnreadableItem> next_unreadable_folder(const std::vector<TreeNode>& nodes, std::size_t& position,
                                                     const std::optional<std::filesystem::path>& home) {
    while (position < nodes.size()) {
        const auto index = static_cast<std::uint32_t>(position++);
        const TreeNode& node = nodes[index];
        if (node.kind != NodeKind::Folder || node.category != UNREADABLE_MARK) continue;
        auto path = node_path(nodes, index);
        if (!path) continue;
        UnreadableItem item;
        if (home) {
            if (const auto relative = path_below(*path, *home)) {
                const bool private_folder =
                    std::any_of(std::begin(HOME_PRIVACY_FOLDERS), std::end(HOME_PRIVACY_FOLDERS),
                                [&](std::string_view folder) { return paths_equal(*relative, folder); });
                item.order_class = private_folder ? 0 : 1;
            }
        }
        item.depth = path_parts(*path).size();
        item.path = std::move(*path);
        return item;
    }
    return std::nullopt;
}

UnreadableSummary unreadable_folders(const ScanTree& tree, const std::optional<std::filesystem::path>& home) {
    UnreadableSummary summary;
    if (tree.unreadable_nodes == 0) return summary;
    std::vector<UnreadableItem> items;
    std::size_t position = 0;
    while (auto item = next_unreadable_folder(tree.nodes, position, home)) items.push_back(std::move(*item));
    std::stable_sort(items.begin(), items.end(), [](const UnreadableItem& a, const UnreadableItem& b) {
        if (a.order_class != b.order_class) return a.order_class < b.order_class;
        if (a.depth != b.depth) return a.depth < b.depth;
        return path_parts_less(a.path, b.path);
    });
    for (std::size_t i = 0; i < items.size() && i < UNREADABLE_SHOWN; ++i) {
        const auto relative = home ? path_below(items[i].path, *home) : std::nullopt;
        summary.shown.push_back(relative ? "~/" + lossy_utf8(relative->native()) : lossy_utf8(items[i].path.native()));
    }
    summary.more = items.size() > UNREADABLE_SHOWN ? items.size() - UNREADABLE_SHOWN : 0;
    return summary;
}

}  // namespace qf
