/*
 * Starts, receives and drops the one duplicate search the finder holds. start_duplicate_search
 * hands the inputs to a detached thread and keeps the channel's receiving end, the shared progress
 * block and the searched tree in a new DupesState. poll_duplicate_search then turns that running
 * record into a finished one, or removes it when its scan is gone or no outcome came. Cancelling
 * only raises a flag in the progress block; nothing here waits for the thread.
 */
#include "dupes/dupes_state.h"

#include <thread>
#include <utility>

#include "cleanup/cleanup_queue.h"
#include "core/path_compare.h"
#include "core/scan_by_id.h"
#include "core/tree_query.h"
#include "platform/thread.h"
#include "settings/node_label.h"

namespace qf {

// An empty search_root stands for node 0, the scan's root. Otherwise the path is looked up afresh,
// because node indices from the searched tree need not hold in the current one.
std::optional<std::uint32_t> search_again_node(const DupesState& state, const ScanRecord& current) {
    if (!current.tree) return std::nullopt;
    if (state.search_root.empty()) return 0;
    const auto below = path_below(state.search_root, current.target.root);
    if (!below) return std::nullopt;
    const auto node = find_node_by_path(current.tree->nodes, *below);
    if (!node || is_removed_in_effect(current.tree->nodes, current.removed, *node)) return std::nullopt;
    return node;
}

void drop_duplicate_search(DupesFinder& finder) {
    // The flag has to be raised before the record goes, as the record holds this side's pointer to
    // the progress block. The search keeps its own reference, so the block stays valid for it.
    if (finder.dupes_state && finder.dupes_state->dupes_job)
        finder.dupes_state->dupes_job->progress->cancel.store(true, std::memory_order_relaxed);
    finder.dupes_state.reset();
    finder.dupes_page_open = false;
}

void start_duplicate_search(DupesFinder& finder, const ScanRecord* shown, const RepaintHandle& ctx,
                            std::uint32_t node, SystemPathTest is_system_path) {
    if (!shown || !shown->tree) return;
    if (finder.dupes_state && finder.dupes_state->dupes_job)
        finder.dupes_state->dupes_job->progress->cancel.store(true, std::memory_order_relaxed);
    finder.dupes_state.reset();

    const std::shared_ptr<const ScanTree>& tree = shown->tree;
    auto [sender, receiver] = make_channel<DupeSearchResult>();
    auto progress = std::make_shared<DupeProgress>();
    DupeSearchInputs inputs;
    inputs.sender = std::move(sender);
    // A copy of the marks as they are now; the scan's own may change while the search runs.
    inputs.removed_flags = shown->removed;
    inputs.min_size = finder.dupes_min_size;
    inputs.include_packages = finder.dupes_include_packages;
    inputs.tree = tree;
    inputs.hash_cache = finder.hash_cache;
    inputs.progress = progress;
    inputs.ctx = ctx;
    inputs.node = node;
    inputs.is_system_path = std::move(is_system_path);
    inputs.processor_count = std::thread::hardware_concurrency();
    // The inputs (the sender among them) are dropped when the thread cannot start, so the
    // next poll finds the channel closed and removes the record.
    if (!spawn_detached("duplicates", [in = std::make_shared<DupeSearchInputs>(std::move(inputs))]() mutable {
            run_duplicate_search(std::move(*in));
        }))
        progress->cancel.store(true, std::memory_order_relaxed);

    DupesState state;
    state.dupes_job = DupesJob{std::move(receiver), mono_now(), progress};
    state.search_root = node_path(tree->nodes, node).value_or(std::filesystem::path{});
    state.search_label = node_label(tree->nodes, node);
    // Holding the tree here keeps its address from being reused, which the pointer comparison in
    // poll_duplicate_search depends on.
    state.searched_tree = SearchedTree{tree, shown->removed};
    state.search_min_size = finder.dupes_min_size;
    state.search_include_packages = finder.dupes_include_packages;
    state.searched_scan_id = shown->scan_id;
    finder.dupes_state = std::move(state);
    finder.dupes_page_open = true;
}

DupePollResult poll_duplicate_search(DupesFinder& finder, std::span<const ScanRecord> scans) {
    DupePollResult poll;
    if (!finder.dupes_state) return poll;
    DupesState& state = *finder.dupes_state;
    const std::optional<std::size_t> scan_index = scan_index_by_id(scans, state.searched_scan_id);
    if (!scan_index) {
        drop_duplicate_search(finder);
        return poll;
    }
    if (!state.dupes_job) return poll;
    auto received = state.dupes_job->receiver.try_recv();
    // Only Empty means the search is still at work. Any other error means no result can come, and
    // is handled below like a result without an outcome.
    if (!received && received.error() == RecvError::Empty) {
        poll.repaint_soon = true;
        return poll;
    }
    if (!received || !received->outcome) {
        drop_duplicate_search(finder);
        return poll;
    }
    state.dupes_job.reset();
    std::optional<SearchedTree> searched = std::move(state.searched_tree);
    state.searched_tree.reset();
    DupeOutcome& outcome = *received->outcome;
    state.keep_choice.clear();
    // The user's choices start from each group's own keep. This reads the groups, so it has to
    // come before the outcome is moved into the state.
    for (const DuplicateGroup& g : outcome.groups) state.keep_choice.push_back(g.keep);
    state.expanded_groups.clear();
    if (outcome.groups.size() == 1) state.expanded_groups.insert(0);
    // An empty stamp never equals one from stamp_of, which sets built, so the next refresh maps
    // the new groups even if their number is unchanged.
    state.copy_nodes_stamp = CopyNodesStamp{};
    state.copy_states = CopyStatesCache{};
    state.pending_queue.reset();
    state.outcome = std::move(outcome);
    // The rebuilt tree is offered only while the scan still holds the searched tree; if that was
    // replaced meanwhile, installing would overwrite the newer one. The marks taken at the start
    // go along with it.
    if (received->rebuilt_tree && searched && scans[*scan_index].tree == searched->tree)
        poll.install = DupeTreeInstall{*scan_index, std::move(*received->rebuilt_tree), std::move(searched->removed_flags)};
    return poll;
}

}  // namespace qf
