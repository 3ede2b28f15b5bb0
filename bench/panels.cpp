// The side panel's work on the synthetic tree of about a million nodes: the name search from
// the root (the walk itself, and as the frames see it: the time until the results are in and
// the longest frame step meanwhile), a frame of the panel with the root focused, and the frame
// in which the filter changes (size tables, details and contents of the focus). Frame costs
// are the UI thread's CPU time.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <time.h>

#include "core/category.h"
#include "core/filter.h"
#include "core/scan_record.h"
#include "core/tree.h"
#include "panels/name_search.h"
#include "panels/panel_jobs.h"
#include "panels/side_panel.h"
#include "platform/repaint.h"
#include "rings/view_state.h"
#include "settings/settings.h"
#include "synthetic_tree.h"
#include "ui/side_panel_host.h"
#include "ui/ui_state.h"
#include "headless_context.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// CPU time of the calling thread (the UI thread here), in milliseconds: what a frame costs,
// whatever else the machine runs meanwhile.
double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct World {
    std::vector<qf::ScanRecord> scans;
    qf::Settings settings;
    qf::Filter filter;
    qf::ViewState view;
    qf::PanelsState panels;
    qf::UiState ui;
    qf::RepaintHandle repaint;
    qf::PanelContext context() { return qf::PanelContext{panels, view, scans, settings, ui, repaint}; }
};

World& world() {
    static World* w = [] {
        auto* w = new World;
        std::uint64_t nodes = 0;
        std::vector<qf::ScanEntry> top = bench::synthetic_folders(nodes, 101);
        qf::ScanRecord rec;
        rec.target.root = "/bench/root";
        rec.tree = std::make_shared<qf::ScanTree>(qf::build_tree(qf::make_folder_entry("/bench/root", std::move(top)),
                                                                 nodes + 1));
        rec.scan_id = 1;
        w->scans.push_back(std::move(rec));
        qf::select_scan(w->view, w->scans, w->settings, w->filter, 0, 0, 0.0);
        return w;
    }();
    return *w;
}

// One frame of the side panel: its step before the faces, then the face the query asks for.
void panel_frame(World& w, double now) {
    ImGui::NewFrame();
    qf::PanelContext c = w.context();
    qf::begin_side_panel(0, 1.0f, w.ui.side_panel_points);
    qf::prepare_side_panel(c, now);
    qf::draw_panel_face(c, qf::choose_panel_face(w.panels.search), now, qf::is_active(w.filter));
    qf::end_side_panel();
    ImGui::Render();
}

// Frames every `interval` until `done`; returns the longest frame in milliseconds.
template <class Done>
double frames_until(World& w, double& now, Done done) {
    double longest = 0;
    for (int i = 0; i < 100'000 && !done(); ++i) {
        const double start = thread_cpu_ms();
        panel_frame(w, now += 0.001);
        longest = std::max(longest, thread_cpu_ms() - start);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return longest;
}

void BM_SearchWalk(benchmark::State& state) {
    World& w = world();
    const auto& nodes = w.scans[0].tree->nodes;
    std::uint64_t matches = 0;
    for (auto _ : state) {
        const qf::SearchMatches found = qf::search_largest(nodes, w.view.filtered_sizes, "file-1");
        matches = found.count;
        benchmark::DoNotOptimize(found.largest.data());
    }
    state.counters["nodes"] = static_cast<double>(nodes.size());
    state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(BM_SearchWalk)->Unit(benchmark::kMillisecond);

// From Enter in the box to the results on screen, with the walk on its worker.
void BM_SearchFromRootInFrames(benchmark::State& state) {
    World& w = world();
    ImGuiContext* context = headless_context();
    double now = 10.0;
    double longest = 0, until = 0;
    panel_frame(w, now);  // the panel meets the scan first: its details walk starts
    for (auto _ : state) {
        qf::clear_search(w.panels.search);
        frames_until(w, now, [&] { return true; });
        w.panels.search.query = "file-1";
        w.panels.search.run_now = true;
        const auto start = Clock::now();
        longest = std::max(longest, frames_until(w, now, [&] { return !qf::search_pending(w.panels.search); }));
        until = ms_since(start);
        state.SetIterationTime(until / 1000.0);
    }
    ImGui::DestroyContext(context);
    state.counters["results_ms"] = until;
    state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_SearchFromRootInFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PanelFrameRootFocused(benchmark::State& state) {
    World& w = world();
    ImGuiContext* context = headless_context();
    double now = 20.0;
    qf::clear_search(w.panels.search);
    frames_until(w, now, [&] { return qf::details_cache_valid(w.panels, 0, w.view.filter_generation); });
    for (auto _ : state) panel_frame(w, now += 0.016);
    ImGui::DestroyContext(context);
}
BENCHMARK(BM_PanelFrameRootFocused)->Unit(benchmark::kMillisecond);

// The frame that takes the size tables made after a filter edit (on their worker, not timed),
// then the panel for the new sizes (its details walk starts on a worker); and how long until
// the details are in.
void BM_FilterChangeFrame(benchmark::State& state) {
    World& w = world();
    ImGuiContext* context = headless_context();
    double now = 30.0;
    qf::clear_search(w.panels.search);
    qf::Filter jpg;
    jpg.categories.insert(qf::category_of_name("a.jpg"));
    bool with_jpg = false;
    double details_ms = 0, panel_ms = 0;
    std::atomic<int> wakes{0};
    w.repaint.connect([&] { ++wakes; });
    for (auto _ : state) {
        with_jpg = !with_jpg;
        w.view.sizes_dirty = true;
        state.PauseTiming();
        const int wakes_before = wakes.load();
        qf::refilter_sizes(w.view, w.scans, w.settings, with_jpg ? jpg : qf::Filter{}, now, w.repaint);
        while (wakes.load() == wakes_before) std::this_thread::sleep_for(std::chrono::microseconds(200));
        state.ResumeTiming();
        const double start = thread_cpu_ms();
        qf::refilter_sizes(w.view, w.scans, w.settings, with_jpg ? jpg : qf::Filter{}, now, w.repaint);
        const double refiltered = thread_cpu_ms();
        panel_frame(w, now += 0.016);
        panel_ms = thread_cpu_ms() - refiltered;
        state.SetIterationTime((thread_cpu_ms() - start) / 1000.0);
        state.PauseTiming();
        const auto walk = Clock::now();
        frames_until(w, now, [&] { return qf::details_cache_valid(w.panels, 0, w.view.filter_generation); });
        details_ms = ms_since(walk);
        state.ResumeTiming();
    }
    w.repaint.disconnect();
    ImGui::DestroyContext(context);
    state.counters["details_ready_ms"] = details_ms;
    state.counters["panel_part_ms"] = panel_ms;
}
BENCHMARK(BM_FilterChangeFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
