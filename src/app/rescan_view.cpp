/*
 * Carries a view across a rescan by turning node numbers into paths below the scan's root, then
 * looking those paths up in the new tree. The numbers belong to one tree only, so view_by_path
 * needs the old record and restore_rescan_view the new one.
 */
#include "app/rescan_view.h"

#include "app/app.h"
#include "core/path_compare.h"
#include "core/tree_query.h"

namespace qf {
namespace {

// The empty path stands for the root, and also for a number outside the tree or a node whose path
// cannot be had, so such entries fall back to the root.
std::filesystem::path relative_path(const std::vector<TreeNode>& nodes, const std::filesystem::path& root,
                                    std::uint32_t node) {
    if (node == 0 || node >= nodes.size()) return {};
    const auto path = node_path(nodes, node);
    if (!path) return {};
    return path_below(*path, root).value_or(std::filesystem::path());
}

}  // namespace

RescanView view_by_path(const ViewState& view, const ScanRecord& scan) {
    RescanView kept;
    kept.root = scan.target.root;
    if (!scan.tree) return kept;
    const std::vector<TreeNode>& nodes = scan.tree->nodes;
    kept.focus = relative_path(nodes, kept.root, view.focus);
    if (view.chart_selection) kept.selection = relative_path(nodes, kept.root, *view.chart_selection);
    for (const std::uint32_t node : view.view_history) kept.history.push_back(relative_path(nodes, kept.root, node));
    return kept;
}

bool restore_rescan_view(App& app, std::size_t index, const RescanView& kept, double now) {
    if (index >= app.home.scans.size()) return false;
    const ScanRecord& scan = app.home.scans[index];
    if (!scan.tree || !paths_equal(scan.target.root, kept.root)) return false;
    const std::vector<TreeNode>& nodes = scan.tree->nodes;
    ViewState& view = app.view;
    if (const auto focus = find_node_by_path(nodes, kept.focus))
        select_scan(view, app.home.scans, app.settings, app.filter, index, *focus, now);
    std::vector<std::uint32_t> history;
    for (const std::filesystem::path& path : kept.history) {
        const auto node = find_node_by_path(nodes, path);
        if (!node) continue;
        // Compares with the last entry kept, so dropped items count too: A, B, A with B gone
        // becomes a single A.
        if (!history.empty() && history.back() == *node) continue;
        history.push_back(*node);
    }
    // Must follow select_scan, so that the restored history is the one that stays.
    view.view_history = std::move(history);
    // A selection whose item is gone becomes no selection.
    if (kept.selection) view.chart_selection = find_node_by_path(nodes, *kept.selection);
    return true;
}

}  // namespace qf
