/*
 * Copies the shared state of a running scan into a plain value, then works out the bar and row
 * states from that value without touching the scan again. The mutexes are taken one after another
 * and never nested, so none is held while waiting for the next. Counters are loaded separately
 * while the scan may still run, so they can differ slightly, and the row code allows for that.
 * target_row_state relies on rows being passed in index order with one shared finished_bytes that
 * starts at 0.
 */
#include "home/progress_snapshot.h"

#include <algorithm>
#include <mutex>
#include <string_view>

namespace qf {
namespace {

struct Candidate {
    std::uint64_t bytes = 0;
    std::size_t index = 0;
};

}  // namespace

LiveRows top_live_folders(ScanProgress& progress, std::size_t keep) {
    LiveRows out;
    std::vector<Candidate> best;  // at most keep + 1, ordered best first
    best.reserve(keep + 1);
    // Held until the return, because the comparisons view the names in place and the final loop
    // copies them.
    std::lock_guard lock(progress.live_folders_mutex);
    const std::vector<LiveFolder>& live = progress.live_folders;
    const auto before = [&](const Candidate& a, const Candidate& b) {
        if (a.bytes != b.bytes) return a.bytes > b.bytes;
        return std::string_view(live[a.index].name) < std::string_view(live[b.index].name);
    };
    for (std::size_t i = 0; i < live.size(); ++i) {
        const std::uint64_t bytes = live[i].bytes ? live[i].bytes->load(std::memory_order_relaxed) : 0;
        if (bytes == 0) continue;
        out.all_bytes += bytes;
        const Candidate c{bytes, i};
        // Must come before the next test: with keep at 0, best is empty and best.back() would be
        // undefined.
        if (keep == 0) continue;
        // With keep 2 and best holding 50 and 30, a folder of 20 is skipped here, while one of 40
        // goes between them and the 30 is popped.
        if (best.size() == keep && !before(c, best.back())) continue;
        best.insert(std::upper_bound(best.begin(), best.end(), c, before), c);
        if (best.size() > keep) best.pop_back();
    }
    std::uint64_t kept = 0;
    for (const Candidate& c : best) {
        out.top.emplace_back(live[c.index].name, c.bytes);
        kept += c.bytes;
    }
    out.rest_bytes = out.all_bytes - kept;
    return out;
}

ProgressSnapshot take_progress_snapshot(ScanProgress& progress, const std::vector<TargetRow>& rows, double now) {
    ProgressSnapshot snap;
    snap.now = now;
    snap.bytes = progress.bytes.load();
    snap.files = progress.files.load();
    snap.folders = progress.folders.load();
    {
        std::lock_guard lock(progress.root_totals_mutex);
        snap.root_stats = progress.root_totals;
    }
    snap.roots_done = progress.roots_done.load();
    snap.row_count = rows.size();
    for (const TargetRow& row : rows) {
        if (row.expected_bytes) {
            snap.expected_sum += *row.expected_bytes;
        } else {
            snap.all_expected = false;
        }
    }
    {
        std::lock_guard lock(progress.current_folder_mutex);
        snap.current_folder = progress.current_folder;
    }
    snap.live = top_live_folders(progress, LIVE_FOLDERS_SHOWN);
    snap.show_folders_card = !snap.live.top.empty() || !snap.current_folder.empty();
    snap.disk_gone = progress.disk_gone.load();
    return snap;
}

float overall_fraction(const ProgressSnapshot& snap) {
    if (snap.all_expected && snap.expected_sum > 0)
        return std::min(static_cast<float>(static_cast<double>(snap.bytes) / static_cast<double>(snap.expected_sum)),
                        0.99f);
    // One of four targets done gives 0.25; the divisor of at least 1 avoids 0/0 when there are no
    // rows.
    return static_cast<float>(snap.roots_done) / static_cast<float>(std::max<std::uint64_t>(snap.row_count, 1));
}

TargetRowState target_row_state(const ProgressSnapshot& snap, std::size_t index, const TargetRow& row,
                                std::uint64_t& finished_bytes) {
    TargetRowState state;
    if (index < snap.roots_done) {
        state.finished = true;
        // roots_done was read after the totals were copied and may be ahead of them; such a row
        // shows as finished with 0 bytes.
        if (index < snap.root_stats.size()) {
            state.bytes = snap.root_stats[index].first;
            state.seconds = snap.root_stats[index].second;
        }
        finished_bytes += state.bytes;
        state.fill = 1;
    } else if (index == snap.roots_done) {
        state.scanning = true;
        // The scan-wide count less the finished rows: 700 bytes in all with 500 finished leaves
        // 200 here. The test stops the unsigned subtraction from wrapping.
        state.bytes = snap.bytes > finished_bytes ? snap.bytes - finished_bytes : 0;
        if (row.expected_bytes && *row.expected_bytes != 0)
            state.fill = std::min(static_cast<float>(static_cast<double>(state.bytes) /
                                                     static_cast<double>(*row.expected_bytes)),
                                  0.99f);
    }
    return state;
}

}  // namespace qf
