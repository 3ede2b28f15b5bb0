#include "core/queue_coverage.h"

#include <gtest/gtest.h>

#include "core/scan_record.h"
#include "core/tree_query.h"
#include "entry_builders.h"

namespace qf {
namespace {

using test::file;

std::uint32_t index_of(const ScanTree& tree, std::string_view name) {
    for (std::uint32_t i = 0; i < tree.nodes.size(); ++i)
        if (tree.nodes[i].name == name) return i;
    ADD_FAILURE() << "no node named " << name;
    return NO_NODE;
}

// root / a / b / deep.txt, root / a / side.txt, root / c / other.txt
ScanRecord record() {
    std::vector<ScanEntry> b;
    b.push_back(file("deep.txt", 5));
    std::vector<ScanEntry> a;
    a.push_back(make_folder_entry("b", std::move(b)));
    a.push_back(file("side.txt", 7));
    std::vector<ScanEntry> top;
    top.push_back(make_folder_entry("a", std::move(a)));
    top.push_back(make_folder_entry("c", {file("other.txt", 3)}));
    ScanRecord scan;
    scan.tree = std::make_shared<ScanTree>(build_tree(make_folder_entry("/r", std::move(top)), 0));
    scan.scan_id = 7;
    scan.generation = 1;
    return scan;
}

// The answer is the one the plain walk over the whole queue gives, for every node.
TEST(QueueCoverage, AgreesWithTheWalkOverTheQueueForEveryNode) {
    ScanRecord scan = record();
    const auto& nodes = scan.tree->nodes;
    const std::vector<std::vector<std::string_view>> queues = {
        {}, {"b"}, {"a"}, {"side.txt", "other.txt"}, {"deep.txt", "c"}, {"/r"}};
    QueueCoverage coverage;
    for (const auto& names : queues) {
        scan.cleanup_queue.clear();
        for (auto name : names) scan.cleanup_queue.push_back(index_of(*scan.tree, name));
        refresh_queue_coverage(coverage, scan);
        for (std::uint32_t n = 0; n < nodes.size(); ++n) {
            EXPECT_EQ(queued_in_effect(coverage, nodes, n), is_within_any(scan.cleanup_queue, nodes, n))
                << "node " << nodes[n].name.view() << " with " << names.size() << " queued";
        }
        EXPECT_FALSE(queued_in_effect(coverage, nodes, NO_NODE));
        EXPECT_FALSE(queued_in_effect(coverage, nodes, static_cast<std::uint32_t>(nodes.size())));
    }
}

// A rebuilt tree under the same queue contents is another set: the key holds the scan and its
// generation, not only the queue.
TEST(QueueCoverage, RebuildsWhenTheScanOrItsGenerationChanges) {
    ScanRecord scan = record();
    scan.cleanup_queue = {index_of(*scan.tree, "b")};
    QueueCoverage coverage;
    refresh_queue_coverage(coverage, scan);
    EXPECT_EQ(coverage.generation, 1u);
    scan.generation = 2;
    refresh_queue_coverage(coverage, scan);
    EXPECT_EQ(coverage.generation, 2u);
    scan.scan_id = 8;
    refresh_queue_coverage(coverage, scan);
    EXPECT_EQ(coverage.scan_id, 8u);
    scan.cleanup_queue.clear();
    refresh_queue_coverage(coverage, scan);
    EXPECT_FALSE(queued_in_effect(coverage, scan.tree->nodes, index_of(*scan.tree, "deep.txt")));
}

}  // namespace
}  // namespace qf
