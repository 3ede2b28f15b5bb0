// A searched folder with known groups as the shown scan, for the finder's tests: photo.jpg in
// a, b and c (b's also named d/link.jpg), doc.pdf in a and b, e/last.pdf differing from
// doc.pdf only in its last byte. Every file has the same time, so a's copies are kept.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "cleanup/cleanup_queue.h"
#include "core/path_compare.h"
#include "core/root_scan.h"
#include "core/tree_query.h"
#include "dupe_fixtures.h"
#include "dupes/copy_states.h"
#include "dupes/queue_extras.h"
#include "settings/current_language_guard.h"
#include "support/private_trash_home.h"

namespace qf::test {

namespace fs = std::filesystem;
using S = CopyQueueState;

inline constexpr std::int64_t WHEN = 1'600'000'000;

// The time is set after the write, since writing would move it to the present.
inline void write_at(const fs::path& path, const std::string& bytes) {
    write_bytes(path, bytes);
    fs::last_write_time(path, fs::file_time_type::clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{WHEN}}));
}

// The base class is constructed first, so its root folder is ready when the constructor below
// writes into it. The language guard lives as long as the fixture because tests compare English
// notices word for word.
struct Finder : PrivateTrashHome {
    CurrentLanguageGuard language{Language::En};
    std::vector<ScanRecord> scans;
    CleanupState cleanup;
    DupesState state;

    Finder() {
        const std::string photo = contents(9'000, 1);
        std::string doc = contents(20'000, 2);
        for (const char* dir : {"a", "b", "c"}) write_at(root / dir / "photo.jpg", photo);
        for (const char* dir : {"a", "b"}) write_at(root / dir / "doc.pdf", doc);
        // Changed only after a and b have their copies. The size stays 20'000 bytes, so only the
        // contents can tell last.pdf from doc.pdf.
        doc.back() ^= 1;
        write_at(root / "e" / "last.pdf", doc);
        fs::create_directories(root / "d");
        // A second name for the same file, not another copy: the search lists it among the other
        // names of b/photo.jpg.
        fs::create_hard_link(root / "b" / "photo.jpg", root / "d" / "link.jpg");
        rescan();
        DupeHashCache cache;
        SearchRun run;
        run_search(run, *scans[0].tree, cache);
        state.outcome = std::move(*run.outcome);
        for (const auto& g : state.outcome->groups) state.keep_choice.push_back(g.keep);
        // Must equal the scan_id that rescan gives the record, or the guard before a move takes
        // the search for another scan's and checks nothing.
        state.searched_scan_id = 7;
        state.search_root = root;
    }

    void rescan() {
        ScanProgress progress;
        ScanRecord record;
        record.target.root = root;
        record.tree = std::make_shared<const ScanTree>(scan_target(record.target, progress));
        record.removed.assign(record.tree->nodes.size(), 0);
        record.scan_id = 7;
        // Starts at 0 and grows by one with each rescan, which is how the map from copies to nodes
        // notices a new tree. The fresh record also drops the earlier queue and removed marks.
        record.generation = scans.empty() ? 0 : scans[0].generation + 1;
        if (scans.empty()) scans.push_back(std::move(record));
        else scans[0] = std::move(record);
    }

    std::uint32_t node(const std::string& rel) const { return find_node_by_path(scans[0].tree->nodes, rel).value(); }
    // Goes by the copy the search chose to keep, so a changed keep_choice doesn't alter which
    // group a name finds.
    std::size_t group_of(const std::string& name) const {
        for (std::size_t g = 0; g < state.outcome->groups.size(); ++g)
            if (kept_copy_name(state.outcome->groups[g]) == name) return g;
        ADD_FAILURE() << name;
        return 0;
    }
    std::vector<S> states(std::size_t g) {
        refresh_copy_states(state, &scans[0]);
        return state.copy_states.states.at(g);
    }
    // A failed assertion leaves only this helper; the test itself runs on.
    void queue(const std::string& rel) { ASSERT_TRUE(queue_for_cleanup(cleanup, scans, 0, node(rel))); }
    QueueBatchEffects queue_extras(std::vector<std::size_t> groups) {
        // The extras are picked from the copy states, so these must be current before the batch is
        // built.
        refresh_copy_states(state, &scans[0]);
        PendingQueueBatch batch;
        batch.items = extra_copies_batch(state, scans[0], groups);
        batch.scan_id = 7;
        batch.generation = scans[0].generation;
        return queue_checked_batch(cleanup, scans, 0, batch, check_queue_batch(batch.items));
    }
    std::vector<std::string> queued_paths() const {
        std::vector<std::string> out;
        for (auto n : scans[0].cleanup_queue) out.push_back(path_below(*node_path(scans[0].tree->nodes, n), root)->string());
        return out;
    }
};

}  // namespace qf::test
