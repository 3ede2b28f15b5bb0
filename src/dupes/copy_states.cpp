/*
 * Turns each copy found by a duplicate search into a tree node and then into a state.
 * refresh_copy_states is the entry point: it has refresh_copy_nodes bring the path-to-node map up
 * to date, then judges each node against the removed marks and the cleanup queue. Both results
 * live in DupesState under a key of scan id and generation, so a frame in which nothing changed
 * costs a few comparisons. copy_queue_state only reads that cache, so a refresh has to come before
 * it.
 */
#include "dupes/copy_states.h"

#include <algorithm>

#include "core/path_compare.h"
#include "core/queue_coverage.h"
#include "core/tree_query.h"
#include "core/unicode_text.h"

namespace qf {

std::optional<std::uint32_t> resolve_copy_path(const ScanRecord& scan, const std::filesystem::path& path) {
    if (!scan.tree) return std::nullopt;
    const auto below = path_below(path, scan.target.root);
    if (!below) return std::nullopt;
    return find_node_by_path(scan.tree->nodes, *below);
}

namespace {

// Also guards the tree and outcome dereferences that follow in both refresh functions and in
// stamp_of.
bool belongs_to(const DupesState& state, const ScanRecord* current) {
    return current && current->tree && state.searched_scan_id == current->scan_id && state.outcome;
}

// True when `node` or a folder above it carries a removed mark; walks the parents in place.
bool removed_here_or_above(const std::vector<TreeNode>& nodes, std::span<const std::uint8_t> marks,
                           std::uint32_t node) {
    // The walk ends at a parent index outside the nodes. The step limit ends it as well if parents
    // ever form a loop. A node beyond the end of a shorter mark list counts as unmarked.
    for (std::size_t steps = 0; node < nodes.size() && steps <= nodes.size(); ++steps) {
        if (node < marks.size() && marks[node] != 0) return true;
        node = nodes[node].parent;
    }
    return false;
}

CopyNodesStamp stamp_of(const ScanRecord& scan) {
    return CopyNodesStamp{true, scan.scan_id, scan.generation, scan.tree->nodes.size()};
}

}  // namespace

void refresh_copy_nodes(DupesState& state, const ScanRecord* current) {
    if (!belongs_to(state, current)) return;
    const auto& groups = state.outcome->groups;
    const CopyNodesStamp stamp = stamp_of(*current);
    // The group count is compared too, because the stamp describes only the tree and not the
    // outcome.
    if (state.copy_nodes_stamp == stamp && state.copy_nodes.size() == groups.size()) return;
    std::vector<std::vector<std::optional<std::uint32_t>>> map;
    map.reserve(groups.size());
    for (const DuplicateGroup& group : groups) {
        auto& list = map.emplace_back();
        list.reserve(group.copies.size());
        // A path without a node is stored as an empty entry, not skipped, so that copy c of group
        // g stays at [g][c] in the map.
        for (const DuplicateCopy& copy : group.copies) list.push_back(resolve_copy_path(*current, copy.path));
    }
    state.copy_nodes = std::move(map);
    state.copy_nodes_stamp = stamp;
}

void refresh_copy_states(DupesState& state, const ScanRecord* current) {
    CopyStatesCache& cache = state.copy_states;
    if (!belongs_to(state, current)) {
        cache = CopyStatesCache{};
        return;
    }
    refresh_copy_nodes(state, current);
    // The queue revision is part of this key but not of the map's: queueing a file changes states,
    // never which node a path names.
    if (cache.built && cache.scan_id == current->scan_id && cache.generation == current->generation &&
        cache.queue_revision == current->cleanup_queue.revision() && cache.states.size() == state.copy_nodes.size())
        return;
    const auto& nodes = current->tree->nodes;
    const auto& groups = state.outcome->groups;
    QueueCoverage coverage;
    // Worked out once for the whole pass and then asked for each node.
    refresh_queue_coverage(coverage, *current);
    cache.states.assign(groups.size(), {});
    for (std::size_t g = 0; g < groups.size() && g < state.copy_nodes.size(); ++g) {
        const auto& list = state.copy_nodes[g];
        auto& out = cache.states[g];
        out.reserve(list.size());
        for (std::size_t c = 0; c < list.size(); ++c) {
            CopyQueueState s = CopyQueueState::Missing;
            // Removal is tested before the queue, so a copy that is both removed and queued reads
            // Missing.
            if (const auto n = list[c]) {
                // A copy inside a folder that went to the Trash is gone as well as the folder.
                if (*n >= nodes.size() || removed_here_or_above(nodes, current->removed, *n))
                    s = CopyQueueState::Missing;
                else if (queued_in_effect(coverage, nodes, *n))
                    s = CopyQueueState::Queued;
                else
                    s = CopyQueueState::Available;
            } else if (c < groups[g].copies.size() && groups[g].copies[c].listed_from_disk) {
                s = CopyQueueState::OnDiskOnly;
            }
            out.push_back(s);
        }
    }
    cache.built = true;
    cache.scan_id = current->scan_id;
    cache.generation = current->generation;
    cache.queue_revision = current->cleanup_queue.revision();
}

CopyQueueState copy_queue_state(const DupesState& state, std::size_t g, std::size_t c) {
    const auto& states = state.copy_states.states;
    if (!state.copy_states.built || g >= states.size() || c >= states[g].size()) return CopyQueueState::Missing;
    return states[g][c];
}

std::string kept_copy_name(const DuplicateGroup& group) {
    if (group.copies.empty()) return {};
    // The empty case has returned already, so size() - 1 cannot wrap. With 3 copies, a keep of 5
    // gives index 2.
    const std::size_t i = std::min(group.keep, group.copies.size() - 1);
    return lossy_utf8(group.copies[i].path.filename().native());
}

}  // namespace qf
