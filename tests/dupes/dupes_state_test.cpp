// The finder's record across frames: starting a search of the shown scan, receiving its one
// result, and the cases where the record goes away instead.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/entry_builders.h"
#include "core/tree_query.h"
#include "dupe_fixtures.h"
#include "dupes/dupes_state.h"
#include "platform/thread.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

namespace fs = std::filesystem;
using test::contents;
using test::write_bytes;

ScanRecord record_of(ScanTree tree, std::uint64_t id) {
    ScanRecord r;
    // One mark per node, all unset. The size has to be read here, before the next line moves the
    // tree away.
    r.removed.assign(tree.nodes.size(), 0);
    r.tree = std::make_shared<const ScanTree>(std::move(tree));
    r.scan_id = id;
    return r;
}

// Polls as the frame loop does until the result has been taken in (or the record is gone).
DupePollResult poll_until_done(DupesFinder& finder, std::span<const ScanRecord> scans) {
    // With 5 ms of sleep per round, 6'000 rounds give a search at least 30 seconds before the test
    // fails instead of hanging.
    for (int frame = 0; frame < 6'000; ++frame) {
        DupePollResult r = poll_duplicate_search(finder, scans);
        // An answer without repaint_soon ends the wait, whether a result was taken in or the
        // record went away, so callers check dupes_state themselves.
        if (!r.repaint_soon) return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "no result";
    return {};
}

struct Fixture {
    test::TempDir tmp;
    fs::path root = tmp.path / "root";
    std::vector<ScanRecord> scans;
    DupesFinder finder;
    Fixture() {
        // Equal size and seed make the two files identical, so a full search finds exactly one
        // group of two copies.
        write_bytes(root / "a.bin", contents(5'000, 1));
        write_bytes(root / "b.bin", contents(5'000, 1));
        scans.push_back(record_of(test::scan_folder(root), 7));
        // No minimum size, so the 5'000-byte files take part whatever the finder's default is.
        finder.dupes_min_size = 0;
    }
};

TEST(DupesState, ASearchOfTheShownScanArrivesAndIsStored) {
    Fixture f;
    start_duplicate_search(f.finder, nullptr, {}, 0, {});
    EXPECT_FALSE(f.finder.dupes_state);  // no scan shown: nothing changes
    EXPECT_FALSE(f.finder.dupes_page_open);

    start_duplicate_search(f.finder, &f.scans[0], {}, 0, {});
    ASSERT_TRUE(f.finder.dupes_state);
    EXPECT_TRUE(f.finder.dupes_page_open);
    EXPECT_EQ(f.finder.dupes_state->search_root, f.root);
    EXPECT_EQ(f.finder.dupes_state->searched_scan_id, 7u);
    const DupePollResult r = poll_until_done(f.finder, f.scans);
    EXPECT_FALSE(r.install);  // nothing came from disk
    ASSERT_TRUE(f.finder.dupes_state);
    const DupesState& s = *f.finder.dupes_state;
    EXPECT_FALSE(s.dupes_job);
    EXPECT_FALSE(s.searched_tree);
    ASSERT_TRUE(s.outcome);
    ASSERT_EQ(s.outcome->groups.size(), 1u);
    // The choice starts out as the copy the search itself marked to keep, with one entry per
    // group.
    EXPECT_EQ(s.keep_choice, std::vector<std::size_t>{s.outcome->groups[0].keep});
    EXPECT_EQ(s.expanded_groups, std::set<std::size_t>{0});  // the only group is shown open
}

TEST(DupesState, ANewSearchCancelsTheOldOneWhoseResultIsNeverTaken) {
    Fixture f;
    start_duplicate_search(f.finder, &f.scans[0], {}, 0, {});
    // Copied out first, because the second start replaces the job it is reached through, and the
    // cancel flag is read after that.
    const auto old_progress = f.finder.dupes_state->dupes_job->progress;
    // Both files have 5'000 bytes, below this minimum. An empty outcome therefore proves that the
    // new search's result arrived, as the old one would have brought a group.
    f.finder.dupes_min_size = 10'000;  // the new search finds nothing
    start_duplicate_search(f.finder, &f.scans[0], {}, 0, {});
    EXPECT_TRUE(old_progress->cancel.load());
    poll_until_done(f.finder, f.scans);
    ASSERT_TRUE(f.finder.dupes_state && f.finder.dupes_state->outcome);
    EXPECT_TRUE(f.finder.dupes_state->outcome->groups.empty());
    EXPECT_TRUE(f.finder.dupes_state->keep_choice.empty());
    EXPECT_TRUE(f.finder.dupes_state->expanded_groups.empty());
}

TEST(DupesState, TheRecordGoesWhenItsScanIsForgotten) {
    Fixture f;
    start_duplicate_search(f.finder, &f.scans[0], {}, 0, {});
    const auto progress = f.finder.dupes_state->dupes_job->progress;
    // One poll with an empty list of scans is enough: the record is dropped at once, without
    // waiting for the worker. The progress copied above outlives it, so the cancel flag can still
    // be read.
    poll_duplicate_search(f.finder, {});  // the searched scan is no longer open
    EXPECT_TRUE(progress->cancel.load());
    EXPECT_FALSE(f.finder.dupes_state);
    EXPECT_FALSE(f.finder.dupes_page_open);
}

TEST(DupesState, ARebuiltTreeIsInstalledOnlyIntoTheTreeThatWasSearched) {
    // The second round swaps the scan's tree while the search is under way; everything else is the
    // same in both.
    for (const bool replaced_meanwhile : {false, true}) {
        test::TempDir tmp;
        const fs::path root = tmp.path / "root";
        write_bytes(root / "docs" / "big.bin", contents(9'000, 2));
        write_bytes(root / "docs" / "x.bin", contents(3'000, 1));
        write_bytes(root / "y.bin", contents(3'000, 1));
        std::vector<ScanEntry> docs;
        docs.push_back(test::file("big.bin", 12'288));
        // The tree knows x.bin only as a lump of one file without a name. Its match with y.bin can
        // be found only by reading docs from disk, which is what gives the search a rebuilt tree
        // to hand back.
        docs.push_back(test::lump(1, 4'096));
        std::vector<ScanEntry> top;
        top.push_back(make_folder_entry("docs", std::move(docs)));
        top.push_back(test::file("y.bin", 4'096));
        std::vector<ScanRecord> scans;
        scans.push_back(record_of(build_tree(make_folder_entry(root.native(), std::move(top)), 8), 3));
        DupesFinder finder;
        finder.dupes_min_size = 0;
        start_duplicate_search(finder, &scans[0], {}, 0, {});
        // An equal copy at a new address, under the same scan id. Equal contents are not enough
        // for an install: the record must still hold the very tree that was searched.
        if (replaced_meanwhile) scans[0].tree = std::make_shared<const ScanTree>(*scans[0].tree);
        const DupePollResult r = poll_until_done(finder, scans);
        ASSERT_TRUE(finder.dupes_state && finder.dupes_state->outcome) << replaced_meanwhile;
        // The group is reported in both rounds; only the rebuilt tree is held back when the scan's
        // tree was replaced.
        EXPECT_EQ(finder.dupes_state->outcome->groups.size(), 1u);
        EXPECT_EQ(r.install.has_value(), !replaced_meanwhile);
        if (r.install) {
            EXPECT_EQ(r.install->scan_index, 0u);
            // The name was absent from the hand-built tree, so finding it shows that the lump was
            // opened up.
            EXPECT_TRUE(find_node_by_path(r.install->tree.nodes, "docs/x.bin"));
        }
    }
}

}  // namespace
}  // namespace qf
