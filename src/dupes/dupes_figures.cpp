/*
 * Sums up the cached copy states for display and formats a copy's date. Both counting functions
 * read copy_queue_state, so refresh_copy_states has to run first; without built states every copy
 * reads Missing and the sums are zero.
 */
#include "dupes/dupes_figures.h"

#include <chrono>

#include "dupes/copy_states.h"
#include "settings/text_lookup.h"

namespace qf {

std::uint64_t group_reclaimable_bytes(const DupesState& state, std::size_t g) {
    if (!state.outcome || g >= state.outcome->groups.size()) return 0;
    const auto& copies = state.outcome->groups[g].copies;
    // Without a stored choice, keep is one past the last copy and matches none, so all present
    // copies count.
    const std::size_t keep = g < state.keep_choice.size() ? state.keep_choice[g] : copies.size();
    std::uint64_t sum = 0;
    for (std::size_t c = 0; c < copies.size(); ++c)
        if (c != keep && copy_queue_state(state, g, c) != CopyQueueState::Missing) sum += copies[c].reclaim_bytes;
    return sum;
}

DupesFigures dupes_figures(const DupesState& state) {
    DupesFigures f;
    if (!state.outcome) return f;
    const auto& groups = state.outcome->groups;
    // For example, three copies of 10 reclaimable bytes each, the first kept, the second Available
    // and the third Queued, give present 3, reclaimable 20, queueable 1 and extra_copies 2.
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const std::size_t keep = g < state.keep_choice.size() ? state.keep_choice[g] : groups[g].copies.size();
        std::uint64_t present = 0, reclaim = 0, queueable = 0;
        for (std::size_t c = 0; c < groups[g].copies.size(); ++c) {
            const CopyQueueState s = copy_queue_state(state, g, c);
            if (s == CopyQueueState::Missing) continue;
            ++present;
            if (c == keep) continue;
            reclaim += groups[g].copies[c].reclaim_bytes;
            if (s == CopyQueueState::Available) ++queueable;
        }
        // Nothing has been added to the totals yet, so a group with fewer than two present copies
        // leaves no trace in them.
        if (present < 2) continue;
        if (f.live_groups.empty()) f.reclaim_scale = std::max<std::uint64_t>(reclaim, 1);
        f.live_groups.push_back(g);
        f.present.push_back(static_cast<std::uint32_t>(present));
        f.reclaimable += reclaim;
        f.queueable += queueable;
        f.extra_copies += present - 1;
    }
    return f;
}

std::string copy_date_text(std::int64_t modified_secs) {
    using namespace std::chrono;
    // floor rounds towards the past, so -1 second falls on 31 December 1969; truncation would give
    // 1 January 1970.
    const sys_days day{floor<days>(sys_seconds{seconds{modified_secs}})};
    const year_month_day ymd{day};
    const Language lang = current_language();
    const std::string month = tr(lang, "month." + std::to_string(static_cast<unsigned>(ymd.month())));
    return tr_args(lang, "date.format",
                   {{"day", std::to_string(static_cast<unsigned>(ymd.day()))},
                    {"month", month},
                    {"year", std::to_string(static_cast<int>(ymd.year()))}});
}

}  // namespace qf
