// The cleanup confirmation with a long queue: one frame of the dialog (rows refreshed from
// their cache, the visible rows drawn) over a queue of 5,000 files of a 500,000-node tree,
// and the rows' one computation when the queue changes. Prints CPU time per frame.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <memory>
#include <vector>

#include "cleanup/cleanup_state.h"
#include "cleanup/confirm_dialog.h"
#include "cleanup/confirm_rows.h"
#include "core/scan_record.h"
#include "core/tree.h"
#include "synthetic_tree.h"
#include "ui/theme.h"
#include "headless_context.h"

namespace {

struct Queue {
    qf::ScanRecord scan;
    std::vector<std::uint64_t> sizes;
};

// Every 50th file of the generated tree, 5,000 in all, queued.
Queue& queue() {
    static Queue* q = [] {
        auto* q = new Queue;
        std::uint64_t nodes = 0;
        q->scan.target.root = "/bench/root";
        qf::ScanEntry root = qf::make_folder_entry("root", bench::synthetic_folders(nodes, 50));
        nodes += 1;
        q->scan.tree = std::make_shared<qf::ScanTree>(qf::build_tree(std::move(root), nodes));
        q->scan.scan_id = 1;
        const auto& tree = q->scan.tree->nodes;
        q->sizes.reserve(tree.size());
        for (const auto& node : tree) q->sizes.push_back(node.size);
        std::uint32_t files = 0;
        for (std::uint32_t i = 0; i < tree.size() && q->scan.cleanup_queue.size() < 5000; ++i) {
            if (tree[i].kind == qf::NodeKind::File && files++ % 50 == 0) q->scan.cleanup_queue.push_back(i);
        }
        return q;
    }();
    return *q;
}

// One frame of the open dialog in a window of its own, as the modal layer draws it.
void BM_ConfirmFrame(benchmark::State& state) {
    Queue& q = queue();
    ImGuiContext* context = headless_context();
    qf::ConfirmState confirm;
    confirm.queue_snapshot = q.scan.cleanup_queue;
    confirm.scan_id = q.scan.scan_id;
    // A few risky items, as a slow network share would give.
    for (std::size_t i = 0; i < q.scan.cleanup_queue.size(); i += 500)
        confirm.risky.push_back({q.scan.cleanup_queue[i], "on a network drive that has no usable Trash"});
    const qf::CleanupLook look{1.0f, nullptr, qf::dark_theme(), "Trash", "Ctrl+"};
    for (auto _ : state) {
        ImGui::NewFrame();
        qf::refresh_confirm_rows(confirm.rows, q.scan.cleanup_queue, q.scan, q.sizes);
        ImGui::Begin("dialog", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
        benchmark::DoNotOptimize(qf::show_cleanup_confirm(confirm, look));
        ImGui::End();
        ImGui::Render();
    }
    ImGui::DestroyContext(context);
    state.counters["queued"] = static_cast<double>(q.scan.cleanup_queue.size());
    state.counters["nodes"] = static_cast<double>(q.scan.tree->nodes.size());
}
BENCHMARK(BM_ConfirmFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The rows computed afresh: what a change of the queue costs once.
void BM_ConfirmRowsBuild(benchmark::State& state) {
    Queue& q = queue();
    for (auto _ : state) {
        benchmark::DoNotOptimize(qf::build_confirm_rows(q.scan.cleanup_queue, q.scan, q.sizes, std::nullopt));
    }
}
BENCHMARK(BM_ConfirmRowsBuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
