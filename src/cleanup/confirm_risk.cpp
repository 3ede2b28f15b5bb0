#include "cleanup/confirm_risk.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "cleanup/scanned_item.h"
#include "core/tree_query.h"
#include "settings/text_lookup.h"

namespace qf {
namespace {

bool contains(std::span<const std::uint32_t> list, std::uint32_t node) {
    return std::find(list.begin(), list.end(), node) != list.end();
}

// Risky items in the order of the queue snapshot.
void sort_by_queue(ConfirmState& state) {
    const auto position = [&](std::uint32_t node) {
        return std::find(state.queue_snapshot.begin(), state.queue_snapshot.end(), node) - state.queue_snapshot.begin();
    };
    std::stable_sort(state.risky.begin(), state.risky.end(),
                     [&](const RiskyItem& a, const RiskyItem& b) { return position(a.node) < position(b.node); });
}

}  // namespace

std::shared_ptr<RiskCheck> start_risk_check(std::span<const std::uint32_t> queue, const ScanRecord& scan,
                                            const RiskCheckStarter& starter, std::chrono::steady_clock::time_point now) {
    auto out = std::make_shared<RiskCheck>();
    std::vector<ScannedItem> items;
    for (const std::uint32_t node : queue) {
        if (auto item = scanned_item(scan, node)) {
            out->nodes.push_back(node);
            items.push_back(std::move(*item));
        }
    }
    out->answered.assign(out->nodes.size(), 0);
    out->started = now;
    out->answers = starter(std::move(items));
    return out;
}

bool poll_risk_check(ConfirmState& state, std::chrono::steady_clock::time_point now, std::chrono::milliseconds limit) {
    if (!state.check) return false;
    RiskCheck& check = *state.check;
    bool closed = false;
    for (;;) {
        auto answer = check.answers.try_recv();
        if (!answer) {
            closed = answer.error() == RecvError::Disconnected;
            break;
        }
        if (answer->index >= check.nodes.size() || check.answered[answer->index]) continue;
        check.answered[answer->index] = 1;
        const std::uint32_t node = check.nodes[answer->index];
        if (answer->reason) state.risky.push_back(RiskyItem{node, std::move(*answer->reason)});
        if (answer->identity) state.confirmed.push_back(ConfirmedItem{node, *answer->identity});
        if (answer->cloud || answer->caution) state.marks.push_back(RowMark{node, answer->caution, answer->cloud});
    }
    const bool all = std::all_of(check.answered.begin(), check.answered.end(), [](std::uint8_t a) { return a != 0; });
    if (!all && !closed && now - check.started < limit) return true;
    // Silent or gone: nobody confirmed a usable Trash for what is left.
    const std::string silent = tr(current_language(), "risk.unanswered");
    for (std::size_t i = 0; i < check.nodes.size(); ++i) {
        if (!check.answered[i]) state.risky.push_back(RiskyItem{check.nodes[i], silent});
    }
    sort_by_queue(state);
    state.check.reset();
    return false;
}

void drop_removed_rows(ConfirmState& state, std::span<const std::uint32_t> queue) {
    std::erase_if(state.risky, [&](const RiskyItem& item) { return !contains(queue, item.node); });
    std::erase_if(state.confirmed, [&](const ConfirmedItem& item) { return !contains(queue, item.node); });
    std::erase_if(state.marks, [&](const RowMark& mark) { return !contains(queue, mark.node); });
    if (state.check) {
        // A removed row's late answer is marked as had, so it neither counts nor waits.
        for (std::size_t i = 0; i < state.check->nodes.size(); ++i) {
            if (!contains(queue, state.check->nodes[i])) state.check->answered[i] = 2;
        }
    }
    state.queue_snapshot.assign(queue.begin(), queue.end());
}

void apply_risk_marks(ConfirmState& state) {
    ConfirmRows& rows = state.rows;
    if (rows.marks_applied >= state.marks.size()) return;
    std::unordered_map<std::uint32_t, std::size_t> row_of;
    row_of.reserve(rows.rows.size());
    for (std::size_t i = 0; i < rows.rows.size(); ++i) row_of.emplace(rows.rows[i].node, i);
    for (std::size_t m = rows.marks_applied; m < state.marks.size(); ++m) {
        const RowMark& mark = state.marks[m];
        const auto found = row_of.find(mark.node);
        if (found == row_of.end()) continue;
        ConfirmRow& row = rows.rows[found->second];
        row.cloud = row.cloud || mark.cloud;
        row.caution = row.caution || mark.caution || mark.cloud;
        rows.any_caution = rows.any_caution || row.caution;
        rows.any_cloud = rows.any_cloud || row.cloud;
    }
    rows.marks_applied = state.marks.size();
}

}  // namespace qf
