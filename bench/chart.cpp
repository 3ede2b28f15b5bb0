// The chart's work on a synthetic tree of about a million nodes: recomputing the filtered
// sizes, laying out the rings from the root and from a deep focus, the pose of a deep
// folder, and one painted frame on a Dear ImGui context without a renderer, also with
// labels along the arcs and largest-items bands on a tree whose sizes are skewed; and the
// frame in which the filter changes, as the window's thread pays for it.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

#include "core/category.h"
#include "core/filter.h"
#include "core/scan_record.h"
#include "core/tree.h"
#include "core/filtered_sizes.h"
#include "rings/largest_band.h"
#include "rings/segment_label.h"
#include "rings/sunburst_painter.h"
#include "rings/view_layout.h"
#include "rings/view_sizes.h"
#include "rings/view_state.h"
#include "settings/settings.h"
#include "synthetic_tree.h"
#include "headless_context.h"

namespace {

// The shared synthetic tree with 101 files per folder, and one chain of 200 folders for a
// deep focus.
qf::ScanEntry generate(std::uint64_t& nodes) {
    std::vector<qf::ScanEntry> top = bench::synthetic_folders(nodes, 101);
    nodes += 1;
    qf::ScanEntry chain = qf::category_of("deep.bin", 1ull << 34, 0);
    for (int d = 0; d < 200; ++d) {
        std::vector<qf::ScanEntry> level;
        level.push_back(std::move(chain));
        level.push_back(qf::category_of("side-" + std::to_string(d) + ".txt", 1ull << 20, 0));
        chain = qf::make_folder_entry("deep-" + std::to_string(d), std::move(level));
        nodes += 2;
    }
    top.push_back(std::move(chain));
    return qf::make_folder_entry("/bench/root", std::move(top));
}

struct World {
    std::vector<qf::ScanRecord> scans;
    qf::Settings settings;
    qf::Filter filter;
    qf::ViewState view;
    std::uint32_t deep = 0;  // the deepest folder of the chain
};

World& world() {
    static World* w = [] {
        auto* w = new World;
        std::uint64_t nodes = 0;
        qf::ScanRecord rec;
        rec.target.root = "/bench/root";
        rec.tree = std::make_shared<qf::ScanTree>(qf::build_tree(generate(nodes), nodes));
        rec.scan_id = 1;
        w->scans.push_back(std::move(rec));
        qf::select_scan(w->view, w->scans, w->settings, w->filter, 0, 0, 0.0);
        const auto& tree = *w->scans[0].tree;
        for (std::uint32_t i = 0; i < tree.nodes.size(); ++i)
            if (std::string_view(tree.nodes[i].name) == "deep-0") w->deep = i;
        return w;
    }();
    return *w;
}

// The same million nodes with skewed sizes: at every level the first six children weigh
// 64, 32, 16, 8, 4 and 2 times the others, so a few segments per ring are wide enough for
// labels and the outer ring's folders carry largest-items bands, as on a real disk.
struct VariedWorld {
    std::shared_ptr<const qf::ScanTree> tree;
    std::vector<std::uint64_t> sizes;
};

std::uint64_t weight(std::size_t i) { return i < 6 ? std::uint64_t{1} << (6 - i) : 1; }

VariedWorld& varied_world() {
    static VariedWorld* w = [] {
        std::uint64_t nodes = 0;
        std::vector<qf::ScanEntry> top = bench::synthetic_folders(nodes, 101);
        for (std::size_t a = 0; a < top.size(); ++a) {
            for (std::size_t b = 0; b < top[a].children.size(); ++b) {
                qf::ScanEntry& folder = top[a].children[b];
                for (std::size_t f = 0; f < folder.children.size(); ++f)
                    folder.children[f].size *= weight(a) * weight(b) * weight(f);
                folder.size = qf::children_size(folder);
                qf::sort_children(folder.children);
            }
            top[a].size = qf::children_size(top[a]);
            qf::sort_children(top[a].children);
        }
        qf::sort_children(top);
        auto* w = new VariedWorld;
        w->tree = std::make_shared<qf::ScanTree>(
            qf::build_tree(qf::make_folder_entry("/bench/varied", std::move(top)), nodes + 1));
        w->sizes = qf::compute_filtered_sizes(w->tree->nodes, qf::Filter{}, {}, true);
        return w;
    }();
    return *w;
}

void BM_RefilterSizes(benchmark::State& state) {
    World& w = world();
    qf::Filter jpg;
    jpg.categories.insert(qf::category_of_name("a.jpg"));
    const qf::ViewSizesInput input{w.scans[0].tree, {}, state.range(0) ? jpg : w.filter, w.settings.show_hidden};
    for (auto _ : state) {
        const qf::ViewSizes sizes = qf::compute_view_sizes(input);
        benchmark::DoNotOptimize(sizes.filtered.first.get());
    }
    state.counters["nodes"] = static_cast<double>(w.scans[0].tree->nodes.size());
}
BENCHMARK(BM_RefilterSizes)->Arg(0)->Arg(1)->ArgName("category_filter")->Unit(benchmark::kMillisecond);

// CPU time of the calling thread (the window's thread here), in milliseconds.
double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One chart frame as the rings page runs it: the size tables brought up to date, the layout
// rebuilt when its key changed, the chart painted from it. With `walk_in_frame` the frame
// walks the tree for the new tables itself, as it did before a worker made them.
void chart_frame(World& w, double now, bool walk_in_frame, const qf::RepaintHandle& repaint) {
    ImGui::NewFrame();
    if (walk_in_frame && w.view.sizes_dirty) {
        qf::ViewSizes sizes = qf::compute_view_sizes({w.scans[0].tree, w.scans[0].removed, w.filter, w.settings.show_hidden});
        w.view.filtered_sizes = std::move(sizes.filtered);
        w.view.unfiltered_sizes = std::move(sizes.unfiltered);
        w.view.sizes_dirty = false;
        ++w.view.filter_generation;
        qf::invalidate(w.view.layout_cache);
    } else {
        qf::refilter_sizes(w.view, w.scans, w.settings, w.filter, now, repaint);
    }
    qf::refresh_layout_cache(w.view, w.scans, w.settings);
    qf::SunburstInput in;
    in.tree = w.scans[0].tree.get();
    in.sizes = w.view.filtered_sizes;
    in.segments = *w.view.layout_cache.segments;
    in.layout_focus = w.view.layout_cache.layout_focus;
    in.settings = &w.settings;
    in.pointer = qf::Point2{700, 300};
    benchmark::DoNotOptimize(qf::paint_sunburst(ImGui::GetBackgroundDrawList(), {40, 40, 1320, 820}, in,
                                                qf::rgb(20, 22, 26), qf::rgb(230, 230, 230)));
    ImGui::Render();
}

// The frame in which the filter changes (a category picked, then cleared again), timed by the
// window thread's CPU; wall_ms is how long that frame kept the window from its next one.
// sizes:0 walks the tree in that frame (the code before); sizes:1 asks a worker and keeps
// drawing the old tables, and taken_frame_ms is the later frame that takes the new ones
// (tables swapped, layout rebuilt, chart painted).
void BM_FilterChangeFrame(benchmark::State& state) {
    World& w = world();
    const bool in_frame = state.range(0) == 0;
    ImGuiContext* context = headless_context();
    qf::Filter jpg;
    jpg.categories.insert(qf::category_of_name("a.jpg"));
    std::atomic<int> wakes{0};
    qf::RepaintHandle repaint;
    repaint.connect([&] { ++wakes; });
    double now = 1.0;
    chart_frame(w, now, false, repaint);
    double wall_ms = 0, longest_wall_ms = 0, taken_ms = 0;
    for (auto _ : state) {
        w.filter = w.filter.categories.empty() ? jpg : qf::Filter{};
        w.view.sizes_dirty = true;
        const int wakes_before = wakes.load();
        const auto wall = std::chrono::steady_clock::now();
        const double start = thread_cpu_ms();
        chart_frame(w, now += 0.016, in_frame, repaint);
        state.SetIterationTime((thread_cpu_ms() - start) / 1000.0);
        const double frame_wall_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count();
        wall_ms += frame_wall_ms;
        longest_wall_ms = std::max(longest_wall_ms, frame_wall_ms);
        if (!in_frame) {
            while (wakes.load() == wakes_before) std::this_thread::sleep_for(std::chrono::microseconds(200));
            const double taking = thread_cpu_ms();
            chart_frame(w, now += 0.016, false, repaint);
            taken_ms += thread_cpu_ms() - taking;
        }
    }
    repaint.disconnect();
    ImGui::DestroyContext(context);
    w.filter = qf::Filter{};
    w.view.sizes_dirty = true;
    qf::select_scan(w.view, w.scans, w.settings, w.filter, 0, 0, 0.0);
    state.counters["goal_ms"] = 4.0;
    state.counters["wall_ms"] = benchmark::Counter(wall_ms, benchmark::Counter::kAvgIterations);
    state.counters["longest_wall_ms"] = longest_wall_ms;
    if (!in_frame) state.counters["taken_frame_ms"] = benchmark::Counter(taken_ms, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FilterChangeFrame)->Arg(0)->Arg(1)->ArgName("sizes")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Layout(benchmark::State& state) {
    World& w = world();
    const auto& nodes = w.scans[0].tree->nodes;
    // 0: the root; 1: the deep folder; 2: the root with no smallest angle (every folder of
    // the second ring and every file of the third stands on its own).
    const std::uint32_t focus = state.range(0) == 1 ? w.deep : 0;
    qf::Settings settings = w.settings;
    if (state.range(0) == 2) settings.min_angle_deg = 0.0f;
    std::size_t segments = 0;
    for (auto _ : state) {
        auto layout = qf::build_view_layout(nodes, w.view.filtered_sizes, focus, focus, settings);
        segments = layout.size();
        benchmark::DoNotOptimize(layout.data());
    }
    state.counters["segments"] = static_cast<double>(segments);
}
BENCHMARK(BM_Layout)->Arg(0)->Arg(1)->Arg(2)->ArgName("case")->Unit(benchmark::kMillisecond);

// A zoom from the root to the deep folder lays out both ends in one pass.
void BM_LayoutRootToDeepFocus(benchmark::State& state) {
    World& w = world();
    const auto& nodes = w.scans[0].tree->nodes;
    for (auto _ : state) {
        auto layout = qf::build_view_layout(nodes, w.view.filtered_sizes, w.deep, 0, w.settings);
        benchmark::DoNotOptimize(layout.data());
    }
}
BENCHMARK(BM_LayoutRootToDeepFocus)->Unit(benchmark::kMillisecond);

void BM_ViewTarget(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        const qf::ViewPose pose = qf::view_target(w.view, w.scans, w.settings, w.deep);
        benchmark::DoNotOptimize(pose);
    }
}
BENCHMARK(BM_ViewTarget)->Unit(benchmark::kMicrosecond);

// One frame: NewFrame, the chart painted from the root's cached layout, Render. The second
// argument switches the labels along the arcs and the largest-items band on (1) or off (0).
void BM_PaintFrame(benchmark::State& state) {
    World& w = world();
    qf::Settings settings = w.settings;
    settings.min_angle_deg = static_cast<float>(state.range(0)) / 10.0f;
    settings.show_labels = state.range(1) != 0;
    settings.show_top = state.range(1) != 0;
    const auto& tree = *w.scans[0].tree;
    const auto segments = qf::build_view_layout(tree.nodes, w.view.filtered_sizes, 0, 0, settings);
    ImGuiContext* context = headless_context();
    qf::SunburstInput in;
    in.tree = &tree;
    in.sizes = w.view.filtered_sizes;
    in.segments = segments;
    in.settings = &settings;
    in.pointer = qf::Point2{700, 300};
    int vertices = 0;
    for (auto _ : state) {
        ImGui::NewFrame();
        ImDrawList* dl = ImGui::GetBackgroundDrawList();
        benchmark::DoNotOptimize(qf::paint_sunburst(dl, {40, 40, 1320, 820}, in, qf::rgb(20, 22, 26),
                                                    qf::rgb(230, 230, 230)));
        vertices = dl->VtxBuffer.Size;
        ImGui::Render();
    }
    ImGui::DestroyContext(context);
    state.counters["segments"] = static_cast<double>(segments.size());
    state.counters["vertices"] = vertices;
}
BENCHMARK(BM_PaintFrame)
    ->ArgsProduct({{5, 0}, {0, 1}})
    ->ArgNames({"min_angle_tenths", "labels_and_band"})
    ->Unit(benchmark::kMillisecond);

// One frame of the skewed tree with labels and bands, against the same frame without them.
// Arguments: the ring count (5 is the default; at 2 the outer ring's folders carry bands),
// the smallest angle in tenths of a degree, labels and band on or off.
void BM_PaintDetailFrame(benchmark::State& state) {
    VariedWorld& w = varied_world();
    qf::Settings settings;
    settings.rings = static_cast<std::uint32_t>(state.range(0));
    settings.min_angle_deg = static_cast<float>(state.range(1)) / 10.0f;
    settings.show_labels = state.range(2) != 0;
    settings.show_top = state.range(2) != 0;
    const auto segments = qf::build_view_layout(w.tree->nodes, w.sizes, 0, 0, settings);
    ImGuiContext* context = headless_context();
    qf::SunburstInput in;
    in.tree = w.tree.get();
    in.sizes = w.sizes;
    in.segments = segments;
    in.settings = &settings;
    in.pointer = qf::Point2{700, 300};
    const qf::ChartRect rect{40, 40, 1320, 820};
    int vertices = 0;
    for (auto _ : state) {
        ImGui::NewFrame();
        ImDrawList* dl = ImGui::GetBackgroundDrawList();
        benchmark::DoNotOptimize(qf::paint_sunburst(dl, rect, in, qf::rgb(20, 22, 26), qf::rgb(230, 230, 230)));
        vertices = dl->VtxBuffer.Size;
        ImGui::Render();
    }
    ImGui::DestroyContext(context);
    // What the frame held: labelled segments and band items, counted outside the loop.
    const qf::ChartGeometry geo = qf::chart_geometry(rect, settings.rings);
    std::vector<qf::SectorItem> items = qf::sector_items(segments, {}, geo, settings.rings, 1.0f, settings.palette);
    std::vector<qf::BandItem> bands;
    qf::build_bands(items, segments, *w.tree, w.sizes, settings, bands);
    int labelled = 0;
    for (const qf::SectorItem& it : items)
        labelled += qf::segment_gets_label(settings.show_labels, it.inner, it.outer,
                                           it.band_count ? it.band_inner : it.outer, it.start_angle, it.end_angle);
    state.counters["segments"] = static_cast<double>(segments.size());
    state.counters["vertices"] = vertices;
    state.counters["labels"] = labelled;
    state.counters["band_items"] = static_cast<double>(bands.size());
}
BENCHMARK(BM_PaintDetailFrame)
    ->ArgsProduct({{5, 2}, {5, 0}, {0, 1}})
    ->ArgNames({"rings", "min_angle_tenths", "labels_and_band"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
