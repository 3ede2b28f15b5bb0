// "Is this node, or a folder above it, queued for cleanup?" asked for every row a list draws
// and every segment the chart paints, every frame. The queue becomes a sorted set once per
// change of the queue or of the tree, and each question walks up the parents: the cost is the
// node's depth, not the queue's length times it. The set is keyed on the queue's revision, so
// a frame in which the queue did not change costs one comparison.
#pragma once

#include <cstdint>
#include <vector>

namespace qf {

struct ScanRecord;
struct TreeNode;

struct QueueCoverage {
    bool built = false;
    std::uint64_t revision = 0;         // the queue's revision when the set was built
    std::vector<std::uint32_t> sorted;  // the queued ids, sorted for lookups
};

// Brings `coverage` up to date with the queue of `scan`: a sort of the queue when its revision
// is not the one the set was built for.
void refresh_queue_coverage(QueueCoverage& coverage, const ScanRecord& scan);

// True when `node` or a folder above it is in the queue `coverage` was refreshed with.
// `nodes` is that scan's tree; NO_NODE and ids beyond the tree are never queued.
bool queued_in_effect(const QueueCoverage& coverage, const std::vector<TreeNode>& nodes, std::uint32_t node);

}  // namespace qf
