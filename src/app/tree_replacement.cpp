#include "app/tree_replacement.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "app/app.h"
#include "cleanup/queue_changes.h"
#include "cleanup/undo_entry.h"
#include "core/name_scripts.h"
#include "core/scan_lookup.h"
#include "core/tree_query.h"
#include "home/recent_folders.h"
#include "home/scan_records.h"
#include "rings/view_state.h"

namespace qf {
namespace {

// The node of the new tree that stands for `old_node` of the old one.
struct Counterparts {
    const std::vector<TreeNode>& old_nodes;
    const std::vector<TreeNode>& new_nodes;
    const std::filesystem::path& root;

    std::optional<std::uint32_t> operator()(std::uint32_t old_node) const {
        return find_node_for_path(old_nodes, new_nodes, root, old_node);
    }
};

bool is_shown_folder(const std::vector<TreeNode>& nodes, std::uint32_t node) {
    return node < nodes.size() && is_container(nodes[node].kind);
}

// The focus, selection and history follow their folders by path; everything else that
// names nodes describes the old tree and goes. The view's transition goes on.
void carry_view_over(ViewState& view, const Counterparts& counterpart) {
    const auto focus = counterpart(view.focus);
    const std::uint32_t new_focus = focus && is_shown_folder(counterpart.new_nodes, *focus) ? *focus : 0;
    std::optional<std::uint32_t> selection;
    if (view.chart_selection) selection = counterpart(*view.chart_selection);
    std::vector<std::uint32_t> history;
    for (const std::uint32_t old : view.view_history) {
        const auto now = counterpart(old);
        if (!now) continue;
        if (!history.empty() && history.back() == *now) continue;
        history.push_back(*now);
    }

    drop_tree_node_state(view);
    view.focus = new_focus;
    view.layout_root = new_focus;
    view.chart_selection = selection;
    view.view_history = std::move(history);
}

}  // namespace

void replace_scan_tree(App& app, std::size_t index, ScanTree tree, const std::vector<std::uint8_t>& flags_at_start) {
    ScanRecord& record = app.home.scans.at(index);
    std::shared_ptr<const ScanTree> old_tree =
        std::exchange(record.tree, std::make_shared<const ScanTree>(std::move(tree)));
    const std::filesystem::path root = record.target.root;
    const std::uint64_t scan_id = record.scan_id;
    const std::vector<TreeNode>& old_nodes = old_tree->nodes;
    const std::vector<TreeNode>& new_nodes = record.tree->nodes;
    const Counterparts counterpart{old_nodes, new_nodes, root};
    note_name_scripts(record.tree->names, app.script_bits.seen, app.ui.name_glyphs);
    schedule_memory_release(app.memory_release);

    // Marks that changed while the job ran: the worker saw the marks at its start only.
    // Both lists may end early (marks are made at the first one): missing marks are unset.
    const std::vector<std::uint8_t> marks = std::exchange(record.removed, {});
    std::vector<std::filesystem::path> put_back_meanwhile;
    const std::size_t compared = std::min(std::max(marks.size(), flags_at_start.size()), old_nodes.size());
    for (std::size_t i = 0; i < compared; ++i) {
        const auto old = static_cast<std::uint32_t>(i);
        const bool now_set = i < marks.size() && marks[i] != 0;
        const bool was_set = i < flags_at_start.size() && flags_at_start[i] != 0;
        if (now_set == was_set) continue;
        const auto now = counterpart(old);
        if (now_set && now) {
            mark_removed(record, *now);  // moved away while the job ran: the worker kept it
        } else if (!now_set && !now) {
            // Put back while the job ran: the worker left it out of the new tree.
            if (auto path = node_path(old_nodes, old)) put_back_meanwhile.push_back(std::move(*path));
        }
    }
    record.generation += 1;

    std::vector<std::uint32_t> queue;
    for (const std::uint32_t old : record.cleanup_queue) {
        if (old >= old_nodes.size()) continue;
        const auto now = counterpart(old);
        if (!now || removed_mark(record, *now) != 0) continue;
        if (std::find(queue.begin(), queue.end(), *now) == queue.end()) queue.push_back(*now);
    }
    queue_assign(record, std::move(queue));

    remap_undo_for_new_tree(app.cleanup.undo_stack, scan_id, old_nodes, new_nodes, root);

    if (app.view.current_scan == index) {
        carry_view_over(app.view, counterpart);
        // Sizes read from the old nodes would keep that tree, and free it here at the refilter.
        if (app.view.filtered_sizes.in_nodes()) app.view.filtered_sizes.clear();
    }

    release_tree_in_background(std::move(old_tree));
    for (const std::filesystem::path& path : put_back_meanwhile) refresh_path_in_scan(app.home, scan_id, path);
}

}  // namespace qf
