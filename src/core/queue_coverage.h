// "Is this node, or a folder above it, queued for cleanup?" asked for every row a list draws
// and every segment the chart paints, every frame. The queue becomes a sorted set once per
// change of the queue or of the tree, and each question walks up the parents: the cost is the
// node's depth, not the queue's length times it.
#pragma once

#include <cstdint>
#include <vector>

namespace qf {

struct ScanRecord;
struct TreeNode;

struct QueueCoverage {
    std::uint64_t scan_id = 0;
    std::uint64_t generation = 0;  // the scan's generation when the set was built
    bool built = false;
    std::vector<std::uint32_t> source;  // the queue as it was, in its order
    std::vector<std::uint32_t> sorted;  // the same ids, sorted for lookups
};

// Brings `coverage` up to date with the queue of `scan`: one comparison of the queue when
// nothing changed, a sort of the queue when it did.
void refresh_queue_coverage(QueueCoverage& coverage, const ScanRecord& scan);

// True when `node` or a folder above it is in the queue `coverage` was refreshed with.
// `nodes` is that scan's tree; NO_NODE and ids beyond the tree are never queued.
bool queued_in_effect(const QueueCoverage& coverage, const std::vector<TreeNode>& nodes, std::uint32_t node);

}  // namespace qf
