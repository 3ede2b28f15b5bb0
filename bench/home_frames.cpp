// The home and progress screens on a Dear ImGui context without a renderer: one progress
// frame while a root with 100,000 sub-folders is being scanned (a thread keeps raising their
// counters and taking the list's lock, as the scanner does), and one home frame with five
// open scans of about a million nodes each, after their previews are cached (/0) and right
// after one scan changed, with its preview built again (/1).
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "app/app.h"
#include "headless_context.h"
#include "home/home_context.h"
#include "home/home_screen.h"
#include "synthetic_tree.h"

namespace {

double frame(qf::App& app, double now) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 40));
    ImGui::SetNextWindowSize(ImVec2(1360, 820));
    ImGui::Begin("##central", nullptr, ImGuiWindowFlags_NoDecoration);
    qf::HomeContext c{app.home, app.ui, app.settings, app.recent_folders, app.cleanup, app.repaint};
    benchmark::DoNotOptimize(qf::home_panel(c, now));
    ImGui::End();
    ImGui::Render();
    return now + 1.0 / 60.0;
}

void BM_ProgressFrame(benchmark::State& state) {
    ImGuiContext* context = headless_context();
    auto app = std::make_unique<qf::App>();
    auto progress = std::make_shared<qf::ScanProgress>();
    for (int i = 0; i < 100'000; ++i) {
        qf::LiveFolder folder;
        folder.name = "folder-" + std::to_string(i);
        progress->live_folders.push_back(std::move(folder));
    }
    progress->current_folder = "folder-1";
    std::atomic<bool> stop{false};
    std::thread scanner([&] {
        std::uint64_t n = 0;
        while (!stop.load()) {
            for (int k = 0; k < 1000; ++k, ++n) {
                const std::size_t i = (n * 7919) % 100'000;
                progress->live_folders[i].bytes->fetch_add(4096 * (1 + i % 13));
                progress->bytes.fetch_add(4096);
                progress->files.fetch_add(1);
            }
            std::lock_guard lock(progress->current_folder_mutex);
            progress->current_folder = "folder-" + std::to_string(n % 100'000);
        }
    });
    auto [sender, receiver] = qf::make_channel<qf::ScanOutcome>();
    app->home.scan_job = qf::ScanJob{std::move(receiver), qf::mono_now(), progress, std::nullopt};
    app->home.scan_label = "/bench/root";
    app->home.target_rows = {{"/bench/root", std::nullopt}};
    double now = 1.0;
    for (int i = 0; i < 5; ++i) now = frame(*app, now);
    for (auto _ : state) now = frame(*app, now);
    stop = true;
    scanner.join();
    app.reset();
    ImGui::DestroyContext(context);
}
BENCHMARK(BM_ProgressFrame)->Unit(benchmark::kMillisecond);

void BM_HomeFrame(benchmark::State& state) {
    ImGuiContext* context = headless_context();
    auto app = std::make_unique<qf::App>();
    std::uint64_t nodes = 0;
    std::vector<qf::ScanEntry> top = bench::synthetic_folders(nodes, 100);
    auto tree = std::make_shared<const qf::ScanTree>(
        qf::build_tree(qf::make_folder_entry("/bench/root", std::move(top)), nodes + 1));
    for (int s = 0; s < 5; ++s) {
        qf::ScanRecord record;
        record.target.root = "/bench/root-" + std::to_string(s);
        record.tree = tree;
        record.removed.assign(tree->nodes.size(), 0);
        record.removed[tree->nodes.size() / 2] = 1;  // one item moved to the Trash
        record.scan_id = static_cast<std::uint64_t>(s + 1);
        app->home.scans.push_back(std::move(record));
        app->recent_folders.push_back("/bench/root-" + std::to_string(s));
    }
    qf::DiskInfo disk;
    disk.name = "/";
    disk.mount_path = "/";
    disk.total_bytes = 1ull << 40;
    disk.free_bytes = 1ull << 39;
    app->home.disks.push_back(disk);
    app->home.last_disk_listing = 1e300;  // no listing thread in the measurement
    double now = 1.0;
    for (int i = 0; i < 3; ++i) now = frame(*app, now);
    // 0: the steady frame; 1: the frame after a change of one scan (a move to the Trash or a
    // put-back raises its generation), whose preview ring is built again.
    const bool after_change = state.range(0) == 1;
    std::size_t changed = 0;
    for (auto _ : state) {
        if (after_change) ++app->home.scans[changed++ % app->home.scans.size()].generation;
        now = frame(*app, now);
    }
    state.counters["nodes_per_scan"] = static_cast<double>(tree->nodes.size());
    app.reset();
    ImGui::DestroyContext(context);
}
BENCHMARK(BM_HomeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
