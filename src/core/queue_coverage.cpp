#include "core/queue_coverage.h"

#include <algorithm>

#include "core/scan_record.h"

namespace qf {

void refresh_queue_coverage(QueueCoverage& coverage, const ScanRecord& scan) {
    if (coverage.built && coverage.revision == scan.cleanup_queue.revision()) return;
    coverage.built = true;
    coverage.revision = scan.cleanup_queue.revision();
    coverage.sorted = scan.cleanup_queue.ids();
    std::sort(coverage.sorted.begin(), coverage.sorted.end());
}

bool queued_in_effect(const QueueCoverage& coverage, const std::vector<TreeNode>& nodes, std::uint32_t node) {
    if (coverage.sorted.empty()) return false;
    // The parent chain is finite: every parent comes before its child in the breadth-first
    // list, so an id that does not fall is a broken tree; the step bound keeps that from hanging.
    for (std::size_t steps = 0; node < nodes.size() && steps <= nodes.size(); ++steps) {
        if (std::binary_search(coverage.sorted.begin(), coverage.sorted.end(), node)) return true;
        node = nodes[node].parent;
    }
    return false;
}

}  // namespace qf
