// The panel's walks on a tree too large to walk inside a frame: they run on workers, the
// frames keep showing the previous state meanwhile, and a walk for an outdated query is
// dropped.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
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
#include "support/refilter_and_take.h"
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

    // 60 folders of 500 files; `sizes_from` changes the sizes a rescan finds.
    static std::shared_ptr<const ScanTree> make_tree(int sizes_from = 0) {
        std::vector<ScanEntry> folders;
        for (int f = 0; f < 60; ++f) {
            std::vector<ScanEntry> files;
            for (int i = 0; i < 500; ++i)
                files.push_back(test::file("item-" + std::to_string(f) + "-" + std::to_string(i) + ".dat",
                                           4096 * static_cast<std::uint64_t>(1 + (sizes_from + f * 500 + i) % 997)));
            folders.push_back(make_folder_entry("folder-" + std::to_string(f), std::move(files)));
        }
        return std::make_shared<const ScanTree>(build_tree(make_folder_entry("/large", std::move(folders)), 0));
    }

    LargeTree() {
        ScanRecord rec;
        rec.target.root = "/large";
        rec.tree = make_tree();
        rec.removed.assign(rec.tree->nodes.size(), 0);
        rec.scan_id = 7;
        scans.push_back(std::move(rec));
        select_scan(view, scans, settings, Filter{}, 0, 0, 0.0);
    }
    PanelContext context() { return PanelContext{panels, view, scans, settings, ui, repaint}; }
    template <class Done>
    bool frames_until(Done done) {
        for (int i = 0; i < 5000; ++i) {
            PanelContext c = context();
            forget_old_tree(c);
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

// The workers read the view's own size table, shared, not a copy of it: the view never
// changes a table in place, so a walk still running on the old one after a filter change, a
// removal or a rescan reads consistent sizes, and the next walk reads the new table.
TEST_F(LargeTree, WorkersReadTheViewsSizesAfterAFilterChangeARemovalAndARescan) {
    const std::vector<TreeNode>* nodes = &scans[0].tree->nodes;
    // The largest file of the first folder: removing it changes the details of the root.
    const std::uint32_t folder = nodes->at(0).first_child;
    const std::uint32_t removed_file = nodes->at(folder).first_child;
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    Filter filter;
    const Case cases[] = {
        {"filter change",
         [&] {
             filter.min_size = 4096 * 500;
             view.sizes_dirty = true;  // as the filter bar marks it
             test::refilter_and_take(view, scans, settings, filter, 1.0);
         }},
        {"removal",
         [&] {
             scans[0].removed[removed_file] = 1;
             ++scans[0].generation;
             test::refilter_and_take(view, scans, settings, filter, 2.0);
         }},
        {"rescan",
         [&] {
             scans[0].tree = make_tree(311);
             scans[0].removed.assign(scans[0].tree->nodes.size(), 0);
             ++scans[0].generation;
             view.current_scan.reset();
             select_scan(view, scans, settings, filter, 0, 0, 3.0);
             nodes = &scans[0].tree->nodes;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PanelContext c = context();
        forget_old_tree(c);
        panels.details_cache.reset();  // a walk of the details is in flight when the change comes
        panels.search.query = "item-3";
        panels.search.run_now = true;
        refresh_details_cache(c);
        update_search(c, 100.0);
        ASSERT_TRUE(panels.details_job) << "the walk runs on a worker";
        // The walk just started holds this table; the change must leave it as it is.
        const SharedSizes before = view.filtered_sizes;
        const auto values = [](const SharedSizes& sizes) {
            std::vector<std::uint64_t> out;
            for (std::size_t i = 0; i < sizes.size(); ++i) out.push_back(sizes[i]);
            return out;
        };
        const std::vector<std::uint64_t> before_values = values(before);
        k.change();
        EXPECT_EQ(values(before), before_values) << "a table a worker may read is never written";
        EXPECT_NE(view.filtered_sizes.first, before.first) << "the change made a new table";
        EXPECT_EQ(view.filtered_sizes.size(), nodes->size());
        panels.search.run_now = true;
        ASSERT_TRUE(frames_until([&] {
            return !search_pending(panels.search) && details_cache_valid(panels, 0, view.filter_generation);
        }));
        const SearchMatches expected = search_largest(*nodes, view.filtered_sizes, "item-3");
        EXPECT_EQ(panels.search.results, expected.largest);
        EXPECT_EQ(panels.search.match_count, expected.count);
        const LargestFiles walk = collect_largest_files(*nodes, view.filtered_sizes, 0);
        EXPECT_EQ(panels.details_cache->top_files, walk.top_files);
        EXPECT_EQ(panels.details_cache->file_count, walk.file_count);
    }
}

}  // namespace
}  // namespace qf
