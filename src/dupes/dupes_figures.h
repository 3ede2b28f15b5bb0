// The finder page's figures of one frame, from the cached copy states: which groups still
// have two copies, what they free, and how many copies "Queue all" would queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dupes/dupes_state.h"

namespace qf {

struct DupesFigures {
    std::vector<std::size_t> live_groups;  // at least two present copies, outcome order
    std::vector<std::uint32_t> present;    // per live group, its copies that are not Missing
    std::uint64_t reclaimable = 0;         // present copies other than the kept choice
    std::uint64_t queueable = 0;           // Available copies other than the kept choice
    std::uint64_t extra_copies = 0;        // present copies less one, per live group
    std::uint64_t reclaim_scale = 1;       // the first live group's reclaimable bytes, at least 1
};

// One pass over the copies; the states must have been refreshed this frame.
DupesFigures dupes_figures(const DupesState& state);

// The bytes group `g` frees: every copy but the kept choice that is not Missing (queued ones too).
std::uint64_t group_reclaimable_bytes(const DupesState& state, std::size_t g);

// A copy's last-write time as a calendar date in UTC ("date.format" with "month.N").
std::string copy_date_text(std::int64_t modified_secs);

}  // namespace qf
