// What the progress screen reads of the foreground scan once per frame, so that every piece
// of the screen shows the same moment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/scan_types.h"
#include "home/home_state.h"

namespace qf {

// The folders card lists this many folders; the rest are one "Other" item.
inline constexpr std::size_t LIVE_FOLDERS_SHOWN = 7;

// The largest live folders directly under the root: at most `keep` of them, largest first,
// equal sizes by name (byte order); only those names are copied. `rest_bytes` sums the
// folders after them, `all_bytes` every folder.
struct LiveRows {
    std::vector<std::pair<std::string, std::uint64_t>> top;
    std::uint64_t rest_bytes = 0;
    std::uint64_t all_bytes = 0;
};

// One pass over the live folders under their lock, without sorting or copying them all.
LiveRows top_live_folders(ScanProgress& progress, std::size_t keep);

struct ProgressSnapshot {
    double now = 0;
    std::uint64_t bytes = 0;
    std::uint64_t files = 0;
    std::uint64_t folders = 0;
    std::vector<std::pair<std::uint64_t, double>> root_stats;
    std::uint64_t roots_done = 0;
    std::uint64_t row_count = 0;
    bool all_expected = true;
    std::uint64_t expected_sum = 0;
    std::string current_folder;
    LiveRows live;
    bool show_folders_card = false;
    bool disk_gone = false;
};

ProgressSnapshot take_progress_snapshot(ScanProgress& progress, const std::vector<TargetRow>& rows, double now);

// The overall bar's fraction: bytes of the expected total (at most 0.99) when every target
// has one and it is above 0, else the finished share of the targets.
float overall_fraction(const ProgressSnapshot& snap);

// One target row's state.
struct TargetRowState {
    std::uint64_t bytes = 0;
    float fill = 0;
    bool finished = false;
    bool scanning = false;
    double seconds = 0;  // finished rows
};
TargetRowState target_row_state(const ProgressSnapshot& snap, std::size_t index, const TargetRow& row,
                                std::uint64_t& finished_bytes);

}  // namespace qf
