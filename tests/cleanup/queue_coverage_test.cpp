#include "core/queue_coverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "cleanup/queue_changes.h"
#include "core/scan_record.h"
#include "core/tree_query.h"
#include "core/entry_builders.h"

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
        queue_assign(scan, {});
        for (auto name : names) queue_append(scan, index_of(*scan.tree, name));
        refresh_queue_coverage(coverage, scan);
        for (std::uint32_t n = 0; n < nodes.size(); ++n) {
            EXPECT_EQ(queued_in_effect(coverage, nodes, n), is_within_any(scan.cleanup_queue, nodes, n))
                << "node " << nodes[n].name.view() << " with " << names.size() << " queued";
        }
        EXPECT_FALSE(queued_in_effect(coverage, nodes, NO_NODE));
        EXPECT_FALSE(queued_in_effect(coverage, nodes, static_cast<std::uint32_t>(nodes.size())));
    }
}

// The set is keyed on the queue's revision alone: every edit rebuilds it, also one that keeps
// the queue's length or its first entry, and a frame without an edit leaves it as it is.
TEST(QueueCoverage, RebuildsOnEveryEditOfTheQueueAndOnlyThen) {
    ScanRecord scan = record();
    const auto id = [&](std::string_view name) { return index_of(*scan.tree, name); };
    QueueCoverage coverage;
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"append", [&] { queue_append(scan, id("b")); }},
        {"same length, other node", [&] { queue_assign(scan, {id("c")}); }},
        {"insert in front", [&] { queue_insert_at(scan, 0, id("side.txt")); }},
        {"erase the last", [&] { (void)queue_erase_at(scan, 1); }},
        {"take all", [&] { (void)queue_take_all(scan); }},
        {"assign", [&] { queue_assign(scan, {id("a"), id("other.txt")}); }},
        {"erase one", [&] { queue_erase_nodes(scan, std::vector<std::uint32_t>{id("a")}); }},
    };
    for (const auto& [name, edit] : edits) {
        refresh_queue_coverage(coverage, scan);
        edit();
        refresh_queue_coverage(coverage, scan);
        std::vector<std::uint32_t> want = scan.cleanup_queue.ids();
        std::sort(want.begin(), want.end());
        EXPECT_EQ(coverage.sorted, want) << name;
    }
    // Nothing changed: the set is not made again (a planted entry stays).
    coverage.sorted.push_back(NO_NODE);
    refresh_queue_coverage(coverage, scan);
    EXPECT_EQ(coverage.sorted.back(), NO_NODE);
}

}  // namespace
}  // namespace qf
