// The cleanup confirmation with a long queue: one frame of the dialog (rows refreshed from
// their cache, the visible rows drawn) over a queue of 5,000 files of a 500,000-node tree,
// and the rows' one computation when the queue changes. Then the dialog's frames as the
// window runs them (state held, rows refreshed, dialog drawn, answer applied) with 5,000,
// 10,000 and 20,000 queued items that the Trash check answers all risky: the frame that takes
// the answers, the frame that removes a row together with the frame after it, and a frame in
// which nothing changes. Prints CPU time per frame; the goal for each is 4 ms at 20,000.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cleanup/cleanup_job.h"
#include "cleanup/cleanup_state.h"
#include "cleanup/confirm_dialog.h"
#include "cleanup/confirm_rows.h"
#include "cleanup/queue_changes.h"
#include "core/scan_record.h"
#include "core/tree.h"
#include "synthetic_tree.h"
#include "ui/theme.h"
#include "headless_context.h"

namespace {

struct Queue {
    qf::ScanRecord scan;
};

// Every 50th file of the generated tree, 5,000 in all, queued.
Queue& queue() {
    static Queue* q = [] {
        auto* q = new Queue;
        std::uint64_t nodes = 0;
        q->scan.target.root = "/bench/root";
        qf::ScanEntry root = qf::make_folder_entry("/bench/root", bench::synthetic_folders(nodes, 50));
        nodes += 1;
        q->scan.tree = std::make_shared<qf::ScanTree>(qf::build_tree(std::move(root), nodes));
        q->scan.scan_id = 1;
        const auto& tree = q->scan.tree->nodes;
        std::uint32_t files = 0;
        for (std::uint32_t i = 0; i < tree.size() && q->scan.cleanup_queue.size() < 5000; ++i) {
            if (tree[i].kind == qf::NodeKind::File && files++ % 50 == 0) qf::queue_append(q->scan, i);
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
    confirm.queue_snapshot = q.scan.cleanup_queue.ids();
    confirm.scan_id = q.scan.scan_id;
    // A few risky items, as a slow network share would give.
    for (std::size_t i = 0; i < q.scan.cleanup_queue.size(); i += 500)
        confirm.risky.push_back({q.scan.cleanup_queue[i], "on a network drive that has no usable Trash"});
    const qf::CleanupLook look{1.0f, nullptr, qf::dark_theme(), "Trash", "Ctrl+"};
    confirm.rows = qf::list_confirm_rows(q.scan, std::nullopt).rows;
    for (auto _ : state) {
        ImGui::NewFrame();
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
        benchmark::DoNotOptimize(qf::list_confirm_rows(q.scan, std::nullopt));
    }
}
BENCHMARK(BM_ConfirmRowsBuild)->Unit(benchmark::kMillisecond);

// The generated tree with `count` of its files queued, spread over the whole tree, in a
// headless context of its own.
struct RiskyQueue {
    ImGuiContext* context = headless_context();
    std::vector<qf::ScanRecord> scans;
    qf::CleanupState cleanup;
    std::optional<qf::Sender<qf::RiskCheckAnswer>> answers;  // the stand-in check's sending end
    std::size_t asked = 0;
    qf::RiskCheckStarter starter;
    const qf::CleanupLook look{1.0f, nullptr, qf::dark_theme(), "Trash", "Ctrl+"};
    const qf::CleanupStart start{};
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();

    explicit RiskyQueue(std::size_t count) {
        const Queue& base = queue();
        qf::ScanRecord scan;
        scan.target = base.scan.target;
        scan.tree = base.scan.tree;
        scan.scan_id = 7;
        const auto& tree = scan.tree->nodes;
        std::size_t files = 0;
        for (const auto& node : tree) files += node.kind == qf::NodeKind::File ? 1 : 0;
        const std::size_t step = files / count;
        std::size_t seen = 0;
        for (std::uint32_t i = 0; i < tree.size() && scan.cleanup_queue.size() < count; ++i) {
            if (tree[i].kind == qf::NodeKind::File && seen++ % step == 0) qf::queue_append(scan, i);
        }
        scans.push_back(std::move(scan));
        // The check answers only when the benchmark sends its answers.
        starter = [this](std::vector<qf::ScannedItem> items) {
            auto [sender, receiver] = qf::make_channel<qf::RiskCheckAnswer>();
            answers = sender;
            asked = items.size();
            return std::move(receiver);
        };
    }
    RiskyQueue(const RiskyQueue&) = delete;
    RiskyQueue& operator=(const RiskyQueue&) = delete;
    ~RiskyQueue() { ImGui::DestroyContext(context); }

    // One frame of the open dialog as the window runs it; `remove` stands for a click on that
    // row's remove button.
    void frame(std::optional<std::uint64_t> remove = std::nullopt) {
        ImGui::NewFrame();
        qf::ConfirmState* shown =
            qf::hold_confirm_state(cleanup, scans, 0, starter, now, std::chrono::hours(1));
        if (!shown) {
            ImGui::Render();
            return;
        }
        ImGui::Begin("dialog", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
        qf::ConfirmFrame out = qf::show_cleanup_confirm(*shown, look);
        ImGui::End();
        ImGui::Render();
        if (remove) out.answer.remove_index = remove;
        benchmark::DoNotOptimize(qf::apply_confirm_answer(cleanup, scans, 0, out.answer, false, start));
    }

    // The dialog opened afresh: its first frame.
    void open() {
        qf::forget_confirm_state(cleanup);
        cleanup.confirm_open = true;
        frame();
    }

    // Frames until the rows are made and the check asked, with no answer yet.
    void open_listed() {
        open();
        while (!cleanup.confirm_state || !cleanup.confirm_state->check) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            frame();
        }
    }

    // Every asked item answered risky, waiting in the channel.
    void answer_all_risky() {
        for (std::size_t i = 0; i < asked; ++i) {
            qf::RiskCheckAnswer answer;
            answer.index = i;
            answer.reason = "on a network drive that has no usable Trash";
            answers->send(std::move(answer));
        }
    }

    // The dialog open with every answer taken in.
    void open_answered() {
        open_listed();
        answer_all_risky();
        frame();
    }
};

void report(benchmark::State& state, const RiskyQueue& q) {
    state.counters["queued"] = static_cast<double>(q.scans[0].cleanup_queue.size());
    state.counters["risky"] =
        q.cleanup.confirm_state ? static_cast<double>(q.cleanup.confirm_state->risky.size()) : 0.0;
}

// The frame in which every item's answer arrives, all risky.
void BM_RiskAnswerFrame(benchmark::State& state, std::size_t count) {
    RiskyQueue q(count);
    for (auto _ : state) {
        state.PauseTiming();
        q.open_listed();
        q.answer_all_risky();
        state.ResumeTiming();
        q.frame();
    }
    report(state, q);
}

// A click on one row's remove button, and the frame after it that shows the shorter list.
void BM_RemoveRowFrame(benchmark::State& state, std::size_t count) {
    RiskyQueue q(count);
    q.open_answered();
    std::uint64_t turn = 0;
    for (auto _ : state) {
        const std::size_t left = q.scans[0].cleanup_queue.size();
        q.frame((turn++ * 7919) % left);
        q.frame();
    }
    report(state, q);
}

// The frame that opens the dialog on the queue (a long queue's rows are made on a worker).
void BM_OpenFrame(benchmark::State& state, std::size_t count) {
    RiskyQueue q(count);
    for (auto _ : state) q.open();
    report(state, q);
}

// The frame in which a long queue's rows arrive from the worker and the Trash check is asked.
void BM_RowsArriveFrame(benchmark::State& state, std::size_t count) {
    RiskyQueue q(count);
    std::size_t listed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        q.open();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the worker is done by now
        state.ResumeTiming();
        q.frame();
        listed += q.cleanup.confirm_state && q.cleanup.confirm_state->check ? 1 : 0;
    }
    state.counters["listed"] = static_cast<double>(listed) / static_cast<double>(state.iterations());
    report(state, q);
}

// A frame of the open dialog in which nothing changes.
void BM_SteadyFrame(benchmark::State& state, std::size_t count) {
    RiskyQueue q(count);
    q.open_answered();
    for (auto _ : state) q.frame();
    report(state, q);
}

}  // namespace

int main(int argc, char** argv) {
    for (const std::size_t count : {5000, 10000, 20000}) {
        const std::string tail = "/" + std::to_string(count) + "_risky";
        benchmark::RegisterBenchmark(("BM_RiskAnswerFrame" + tail).c_str(), BM_RiskAnswerFrame, count)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(8);
        benchmark::RegisterBenchmark(("BM_RemoveRowFrame" + tail).c_str(), BM_RemoveRowFrame, count)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
        benchmark::RegisterBenchmark(("BM_OpenFrame" + tail).c_str(), BM_OpenFrame, count)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(8);
        benchmark::RegisterBenchmark(("BM_RowsArriveFrame" + tail).c_str(), BM_RowsArriveFrame, count)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(8);
        benchmark::RegisterBenchmark(("BM_SteadyFrame" + tail).c_str(), BM_SteadyFrame, count)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
