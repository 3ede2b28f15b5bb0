// Building the flat tree from a generated entry tree of about a million nodes.
// Prints the time per build (Google Benchmark) and the tree's bytes per node.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/category.h"
#include "core/tree.h"
#include "synthetic_tree.h"

namespace {

// 1,000,000 nodes: 10,000 folders of 99 files each in a three-level hierarchy.
qf::ScanEntry generate(std::uint64_t& nodes) {
    std::vector<qf::ScanEntry> top = bench::synthetic_folders(nodes, 99);
    nodes += 1;
    return qf::make_folder_entry("/bench/root", std::move(top));
}

std::size_t tree_bytes(const qf::ScanTree& t) {
    std::size_t bytes = t.nodes.capacity() * sizeof(qf::TreeNode) + t.top_table.capacity() * sizeof(std::uint32_t);
    for (const auto& n : t.nodes)
        if (n.name.size() > 15) bytes += n.name.size();  // longer names sit in a heap block of their own
    return bytes;
}

void BM_BuildTree(benchmark::State& state) {
    std::uint64_t nodes = 0;
    std::size_t bytes = 0, count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        qf::ScanEntry root = generate(nodes);
        state.ResumeTiming();
        qf::ScanTree tree = qf::build_tree(std::move(root), nodes);
        benchmark::DoNotOptimize(tree.nodes.data());
        state.PauseTiming();
        bytes = tree_bytes(tree);
        count = tree.nodes.size();
        { auto dropped = std::move(tree); }
        state.ResumeTiming();
    }
    state.counters["nodes"] = static_cast<double>(count);
    state.counters["bytes_per_node"] = static_cast<double>(bytes) / static_cast<double>(count);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_BuildTree)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
