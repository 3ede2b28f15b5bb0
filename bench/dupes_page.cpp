// One frame of the duplicate finder's results on a synthetic tree of about a million nodes:
// 500 open groups of 40 copies (20,000 copies listed) and 5,000 items queued, drawn on a
// Dear ImGui context without a renderer. Steady frames reuse the cached copy states; the
// second case changes the queue before every frame, so the states are worked out again.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <memory>
#include <vector>

#include "cleanup/cleanup_state.h"
#include "core/scan_record.h"
#include "cleanup/queue_changes.h"
#include "core/tree.h"
#include "core/tree_query.h"
#include "dupes/finder_panel.h"
#include "synthetic_tree.h"
#include "headless_context.h"

namespace {

struct World {
    std::vector<qf::ScanRecord> scans;
    qf::CleanupState cleanup;
    qf::DupesState state;
};

World& world() {
    static World* w = [] {
        auto* w = new World;
        std::uint64_t nodes = 0;
        std::vector<qf::ScanEntry> top = bench::synthetic_folders(nodes, 101);
        qf::ScanRecord rec;
        rec.target.root = "/bench/root";
        rec.tree = std::make_shared<qf::ScanTree>(qf::build_tree(qf::make_folder_entry("/bench/root", std::move(top)), nodes + 1));
        rec.removed.assign(rec.tree->nodes.size(), 0);
        rec.scan_id = 1;
        const auto& tn = rec.tree->nodes;
        std::vector<std::uint32_t> files;
        for (std::uint32_t i = 0; i < tn.size() && files.size() < 30'000; ++i)
            if (tn[i].kind == qf::NodeKind::File) files.push_back(i);
        qf::DupeOutcome outcome;
        for (std::size_t g = 0; g < 500; ++g) {
            qf::DuplicateGroup group;
            group.size = 1'000'000;
            for (std::size_t c = 0; c < 40; ++c) {
                qf::DuplicateCopy copy;
                copy.path = *qf::node_path(tn, files[g * 40 + c]);
                copy.reclaim_bytes = 1'048'576;
                copy.modified_secs = 1'600'000'000;
                group.copies.push_back(std::move(copy));
            }
            outcome.groups.push_back(std::move(group));
            w->state.keep_choice.push_back(0);
            w->state.expanded_groups.insert(g);
        }
        // Every other copy of the first 250 groups: 5,000 queued files.
        for (std::size_t i = 0; i < 5'000; ++i) qf::queue_append(rec, files[i * 2 + 1]);
        w->state.outcome = std::move(outcome);
        w->state.searched_scan_id = 1;
        w->scans.push_back(std::move(rec));
        return w;
    }();
    return *w;
}

void BM_DupesPageFrame(benchmark::State& bench_state) {
    World& w = world();
    const bool queue_changes = bench_state.range(0) != 0;
    ImGuiContext* context = headless_context();
    qf::GroupListLook look;
    ImGui::GetIO().MousePos = ImVec2(1100, 300);  // over a copy row: its hover text is composed
    for (auto _ : bench_state) {
        if (queue_changes) {
            // One item leaves or joins the queue: the states must be worked out again.
            qf::ScanRecord& rec = w.scans[0];
            const auto& q = rec.cleanup_queue;
            if (q.size() == 5'000) qf::queue_erase_at(rec, q.size() - 1);
            else qf::queue_append(rec, q[q.size() - 1] + 2);
        }
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(960, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 860));
        ImGui::Begin("side", nullptr, ImGuiWindowFlags_NoDecoration);
        benchmark::DoNotOptimize(qf::duplicates_panel(w.state, w.cleanup, w.scans, 0, look, {}));
        ImGui::End();
        ImGui::Render();
    }
    ImGui::DestroyContext(context);
    bench_state.counters["copies"] = 20'000;
    bench_state.counters["queued"] = static_cast<double>(w.scans[0].cleanup_queue.size());
}
BENCHMARK(BM_DupesPageFrame)->Arg(0)->Arg(1)->ArgName("queue_changes")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
