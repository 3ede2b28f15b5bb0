/*
 * Turns the answers of a risk check into the risky items, confirmed identities and row marks held
 * in the dialog's state, and keeps them in step when queued items are removed. A check is started
 * from a finished listing, then polled until all items are answered, the channel closes or time
 * runs out; what is still unanswered then counts as risky. Marks are carried over to the rows in a
 * separate step. A change counter tells the sorted lookup by node when to rebuild.
 */
#include "cleanup/confirm_risk.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>

#include "cleanup/confirm_rows.h"
#include "cleanup/scanned_item.h"
#include "core/tree_query.h"
#include "settings/text_lookup.h"

namespace qf {
namespace {

// `sorted` must be in ascending order, as rows_removed returns it.
bool among(std::span<const std::uint32_t> sorted, std::uint32_t node) {
    return std::binary_search(sorted.begin(), sorted.end(), node);
}

// Puts the risky items in the order of the asked items, which is the queue's: each item's
// place is known from its answer, so one pass over the asked items does it.
void order_by_queue(ConfirmState& state, RiskCheck& check) {
    // With unequal sizes the two lists no longer pair up entry by entry, so nothing is moved.
    // Lists already in order need no work.
    if (state.risky.size() != check.risky_asked.size() ||
        std::is_sorted(check.risky_asked.begin(), check.risky_asked.end()))
        return;
    constexpr std::uint32_t NONE = std::numeric_limits<std::uint32_t>::max();
    // Indexed by place in the check. Answers from places 4 and 1 give entry_at[4] = 0 and
    // entry_at[1] = 1, and the pass below takes 1 before 4.
    std::vector<std::uint32_t> entry_at(check.nodes.size(), NONE);
    for (std::size_t j = 0; j < check.risky_asked.size(); ++j) entry_at[check.risky_asked[j]] = static_cast<std::uint32_t>(j);
    std::vector<RiskyItem> ordered;
    ordered.reserve(state.risky.size());
    std::vector<std::uint32_t> asked;
    asked.reserve(state.risky.size());
    for (std::size_t i = 0; i < entry_at.size(); ++i) {
        if (entry_at[i] == NONE) continue;
        ordered.push_back(std::move(state.risky[entry_at[i]]));
        asked.push_back(static_cast<std::uint32_t>(i));
    }
    state.risky = std::move(ordered);
    check.risky_asked = std::move(asked);
}

// Made again only when the risky items changed since the last frame.
void refresh_risk_lookup(ConfirmState& state) {
    RiskLookup& lookup = state.risk_lookup;
    // The size is compared as well, so a list that grew or shrank is noticed even if the counter
    // stood still.
    if (lookup.built && lookup.risky_changes == state.risky_changes && lookup.by_node.size() == state.risky.size())
        return;
    lookup.by_node.clear();
    lookup.by_node.reserve(state.risky.size());
    for (std::size_t i = 0; i < state.risky.size(); ++i)
        lookup.by_node.emplace_back(state.risky[i].node, static_cast<std::uint32_t>(i));
    std::sort(lookup.by_node.begin(), lookup.by_node.end());
    lookup.built = true;
    lookup.risky_changes = state.risky_changes;
}

}  // namespace

// Returns a pointer into `state.risky`, valid until that list changes, or null if the node is not
// risky.
const RiskyItem* risk_of(ConfirmState& state, std::uint32_t node) {
    refresh_risk_lookup(state);
    const auto& by_node = state.risk_lookup.by_node;
    // Pairs sort by node and then by place, so searching with place 0 finds the first entry of the
    // node.
    const auto at = std::lower_bound(by_node.begin(), by_node.end(), std::pair<std::uint32_t, std::uint32_t>{node, 0});
    if (at == by_node.end() || at->first != node) return nullptr;
    return &state.risky[at->second];
}


// Moves the nodes and items out of the listing, so a listing serves for one check only. Answers
// refer to items by index, so both lists must have the same order.
std::shared_ptr<RiskCheck> start_risk_check(ConfirmListing& listing, const RiskCheckStarter& starter,
                                            std::chrono::steady_clock::time_point now) {
    auto out = std::make_shared<RiskCheck>();
    out->nodes = std::move(listing.asked);
    std::vector<ScannedItem> items = std::move(listing.items);
    out->answered.assign(out->nodes.size(), 0);
    out->waiting = out->nodes.size();
    out->started = now;
    out->answers = starter(std::move(items));
    return out;
}

// Takes in every answer that has arrived and returns true while the check goes on. False means
// there was none or it has just ended.
bool poll_risk_check(ConfirmState& state, std::chrono::steady_clock::time_point now, std::chrono::milliseconds limit) {
    if (!state.check) return false;
    RiskCheck& check = *state.check;
    bool closed = false;
    bool changed = false;
    for (;;) {
        auto answer = check.answers.try_recv();
        if (!answer) {
            // An empty channel only ends this round; a disconnected one ends the whole check.
            closed = answer.error() == RecvError::Disconnected;
            break;
        }
        // Skips unknown indexes and repeated answers. Rows removed meanwhile are marked as
        // answered too, so `waiting` goes down once per item.
        if (answer->index >= check.nodes.size() || check.answered[answer->index]) continue;
        check.answered[answer->index] = 1;
        --check.waiting;
        const std::uint32_t node = check.nodes[answer->index];
        if (answer->reason) {
            state.risky.push_back(RiskyItem{node, std::move(*answer->reason)});
            check.risky_asked.push_back(static_cast<std::uint32_t>(answer->index));
            changed = true;
        }
        if (answer->identity) state.confirmed.push_back(ConfirmedItem{node, *answer->identity});
        if (answer->cloud || answer->caution) state.marks.push_back(RowMark{node, answer->caution, answer->cloud});
    }
    // The limit is strict: with 3000 ms, a poll at exactly 3000 ms ends the check.
    const bool running = check.waiting != 0 && !closed && now - check.started < limit;
    if (!running) {
        // Silent or gone: nobody confirmed a usable Trash for what is left.
        const std::string silent = tr(current_language(), "risk.unanswered");
        for (std::size_t i = 0; i < check.nodes.size(); ++i) {
            if (check.answered[i]) continue;
            state.risky.push_back(RiskyItem{check.nodes[i], silent});
            check.risky_asked.push_back(static_cast<std::uint32_t>(i));
            changed = true;
        }
    }
    if (changed) {
        // The poll appended items as answers came in, so they are sorted back before the counter
        // makes the lookup rebuild.
        order_by_queue(state, check);
        ++state.risky_changes;
    }
    if (running) return true;
    // `check` refers into this object, so it must not be used after this line.
    state.check.reset();
    return false;
}

// Walks both lists once. Before {7, 3, 9, 5} and now {7, 9} give {3, 5}; now {9, 7} leaves 7
// unmatched and gives no value, as would an added node.
std::optional<std::vector<std::uint32_t>> rows_removed(std::span<const std::uint32_t> before,
                                                       std::span<const std::uint32_t> now) {
    std::vector<std::uint32_t> gone;
    std::size_t at = 0;
    for (const std::uint32_t node : before) {
        if (at < now.size() && now[at] == node)
            ++at;
        else
            gone.push_back(node);
    }
    if (at != now.size()) return std::nullopt;
    std::sort(gone.begin(), gone.end());
    return gone;
}

void drop_removed_rows(ConfirmState& state, std::span<const std::uint32_t> gone, const CleanupQueue& queue) {
    if (!gone.empty()) {
        RiskCheck* check = state.check.get();
        // The places in the check are shortened along with the risky items only if the two lists
        // still match.
        const bool paired = check && check->risky_asked.size() == state.risky.size();
        std::size_t kept = 0;
        // Closes the gaps in place and keeps the order; `kept` never passes `j`, so no unread
        // entry is overwritten.
        for (std::size_t j = 0; j < state.risky.size(); ++j) {
            if (among(gone, state.risky[j].node)) continue;
            if (kept != j) state.risky[kept] = std::move(state.risky[j]);
            if (paired) check->risky_asked[kept] = check->risky_asked[j];
            ++kept;
        }
        if (kept != state.risky.size()) ++state.risky_changes;
        state.risky.resize(kept);
        if (paired) check->risky_asked.resize(kept);
        std::erase_if(state.confirmed, [&](const ConfirmedItem& item) { return among(gone, item.node); });
        // The marks that stay are put on the rows again (that is idempotent): their places moved.
        if (std::erase_if(state.marks, [&](const RowMark& mark) { return among(gone, mark.node); }) != 0)
            state.rows.marks_applied = 0;
        if (check) {
            // A removed row's late answer is marked as had, so it neither counts nor waits.
            for (std::size_t i = 0; i < check->nodes.size(); ++i) {
                // Answered nodes were already taken off `waiting`, so they are passed over.
                if (check->answered[i] != 0 || !among(gone, check->nodes[i])) continue;
                check->answered[i] = 2;
                --check->waiting;
            }
        }
    }
    // Rows are shortened only if they belong to the revision being left. This must come before the
    // state takes the new revision below.
    if (state.rows.built && state.rows.queue_revision == state.queue_revision)
        drop_confirm_rows(state.rows, gone, queue.revision());
    state.queue_snapshot = queue.ids();
    state.queue_revision = queue.revision();
}

// `marks_applied` counts the marks already handled, so a call goes on from there and returns early
// when there are no new ones.
void apply_risk_marks(ConfirmState& state) {
    ConfirmRows& rows = state.rows;
    if (rows.marks_applied >= state.marks.size()) return;
    std::unordered_map<std::uint32_t, std::size_t> row_of;
    row_of.reserve(rows.rows.size());
    for (std::size_t i = 0; i < rows.rows.size(); ++i) row_of.emplace(rows.rows[i].node, i);
    for (std::size_t m = rows.marks_applied; m < state.marks.size(); ++m) {
        const RowMark& mark = state.marks[m];
        const auto found = row_of.find(mark.node);
        // A mark without a row is passed over but still counts as applied.
        if (found == row_of.end()) continue;
        ConfirmRow& row = rows.rows[found->second];
        row.cloud = row.cloud || mark.cloud;
        // A cloud mark raises caution too, so both notes appear. Flags are only ever switched on
        // here, which makes repeating a mark harmless.
        row.caution = row.caution || mark.caution || mark.cloud;
        rows.any_caution = rows.any_caution || row.caution;
        rows.any_cloud = rows.any_cloud || row.cloud;
    }
    rows.marks_applied = state.marks.size();
}

}  // namespace qf
