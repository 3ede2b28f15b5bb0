// The panel's walks on a tree too large to walk inside a frame: they run on workers, the
// frames keep showing the previous state meanwhile, and a walk for an outdated query is
// dropped.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "core/entry_builders.h"
#include "core/filter.h"
#include "core/scan_record.h"
#include "panels/largest_files.h"
#include "panels/name_search.h"
#include "panels/panel_jobs.h"
#include "platform/repaint.h"
#include "rings/view_state.h"
#include "settings/settings.h"
#include "ui/ui_state.h"

namespace qf {
namespace {

struct LargeTree : ::testing::Test {
    std::vector<ScanRecord> scans;
    Settings settings;
    ViewState view;
    PanelsState panels;
    UiState ui;
    RepaintHandle repaint;

    LargeTree() {
        std::vector<ScanEntry> folders;
        for (int f = 0; f < 60; ++f) {
            std::vector<ScanEntry> files;
            for (int i = 0; i < 500; ++i)
                files.push_back(test::file("item-" + std::to_string(f) + "-" + std::to_string(i) + ".dat",
                                           4096 * static_cast<std::uint64_t>(1 + (f * 500 + i) % 997)));
            folders.push_back(make_folder_entry("folder-" + std::to_string(f), std::move(files)));
        }
        ScanRecord rec;
        rec.target.root = "/large";
        rec.tree = std::make_shared<const ScanTree>(build_tree(make_folder_entry("/large", std::move(folders)), 0));
        rec.scan_id = 7;
        scans.push_back(std::move(rec));
        select_scan(view, scans, settings, Filter{}, 0, 0, 0.0);
    }
    PanelContext context() { return PanelContext{panels, view, scans, settings, ui, repaint}; }
    template <class Done>
    bool frames_until(Done done) {
        for (int i = 0; i < 5000; ++i) {
            PanelContext c = context();
            refresh_details_cache(c);
            update_search(c, 100.0);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

TEST_F(LargeTree, SearchAndDetailsComeFromWorkersWithTheSameAnswersAsInPlace) {
    const auto& nodes = scans[0].tree->nodes;
    ASSERT_GT(nodes.size(), INLINE_WALK_NODES);
    PanelContext c = context();
    forget_old_tree(c);
    panels.search.query = "item-3";
    panels.search.run_now = true;
    refresh_details_cache(c);
    update_search(c, 100.0);
    EXPECT_TRUE(panels.search.job) << "the walk runs on a worker";
    EXPECT_TRUE(panels.details_job);
    EXPECT_TRUE(search_pending(panels.search));
    ASSERT_TRUE(frames_until([&] { return !search_pending(panels.search) && !panels.details_job; }));

    const SearchMatches expected = search_largest(nodes, view.filtered_sizes, "item-3");
    EXPECT_EQ(panels.search.results, expected.largest);
    EXPECT_EQ(panels.search.match_count, expected.count);
    ASSERT_TRUE(details_cache_valid(panels, 0, view.filter_generation));
    const LargestFiles walk = collect_largest_files(nodes, view.filtered_sizes, 0);
    EXPECT_EQ(panels.details_cache->top_files, walk.top_files);
    EXPECT_EQ(panels.details_cache->file_count, 30'000u);
    EXPECT_EQ(panels.details_cache->folder_count, 60u);
}

TEST_F(LargeTree, ANewQueryReplacesTheWalkOfTheOldOne) {
    PanelContext c = context();
    forget_old_tree(c);
    panels.search.query = "item-1";
    panels.search.run_now = true;
    update_search(c, 100.0);
    ASSERT_TRUE(panels.search.job);
    panels.search.query = "item-59-49";
    panels.search.run_now = true;
    update_search(c, 100.0);
    ASSERT_TRUE(frames_until([&] { return !search_pending(panels.search); }));
    EXPECT_EQ(panels.search.searched_query, "item-59-49");
    EXPECT_EQ(panels.search.match_count, 11u);  // item-59-49 and item-59-490 .. item-59-499
}

}  // namespace
}  // namespace qf
