/*
 * Decides whether queued copies may be moved, in two steps. duplicate_guard reads the queue state
 * of each copy and either refuses at once or gathers, for each group with a queued copy, the
 * copies that may survive. The answer then carries a callback that runs check_guard_groups on this
 * list, and that compares the files on disk with what the search recorded.
 */
#include "dupes/duplicate_guard.h"

#include <algorithm>
#include <memory>

#include "dupes/copy_states.h"
#include "platform/file_reading.h"
#include "settings/text_lookup.h"

namespace qf {

bool copy_intact(const GuardCopy& copy, std::uint64_t size) {
    const auto now = file_metadata_nofollow(copy.path.native());
    return now && now->type == FileType::Regular && now->size == size && now->device == copy.device &&
           now->inode == copy.inode && now->modified_ns == copy.modified_ns && now->changed_ns == copy.changed_ns;
}

std::optional<std::string> check_guard_groups(const std::vector<GuardGroup>& groups) {
    for (const GuardGroup& group : groups) {
        // One intact survivor is enough, and the look at the disk stops there. An empty survivor
        // list counts as not kept.
        const bool kept = std::any_of(group.survivors.begin(), group.survivors.end(),
                                      [&](const GuardCopy& copy) { return copy_intact(copy, group.size); });
        if (!kept) return tr_args(current_language(), "dupes.kept_changed", {{"name", group.name}});
    }
    return std::nullopt;
}

DuplicateGuardAnswer duplicate_guard(DupesState* state, const ScanRecord& scan) {
    DuplicateGuardAnswer answer;
    if (!state || state->searched_scan_id != scan.scan_id || !state->outcome) return answer;
    // The states read in the loop below depend on this refresh, so it comes first.
    refresh_copy_states(*state, &scan);
    std::vector<GuardGroup> checks;
    const auto& groups = state->outcome->groups;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const DuplicateGroup& group = groups[g];
        bool any_queued = false;
        GuardGroup check{kept_copy_name(group), group.size, {}};
        for (std::size_t c = 0; c < group.copies.size(); ++c) {
            const CopyQueueState s = copy_queue_state(*state, g, c);
            if (s == CopyQueueState::Queued) any_queued = true;
            // Copies in any other state, queued ones included, cannot be counted on to remain.
            if (s == CopyQueueState::Available || s == CopyQueueState::OnDiskOnly) {
                const DuplicateCopy& copy = group.copies[c];
                check.survivors.push_back(GuardCopy{copy.path, copy.device, copy.inode, copy.modified_ns, copy.changed_ns});
            }
        }
        // The move takes nothing from this group, so it needs no survivor.
        if (!any_queued) continue;
        if (check.survivors.empty()) {
            answer.refusal = tr_args(current_language(), "dupes.all_queued", {{"name", check.name}});
            return answer;
        }
        checks.push_back(std::move(check));
    }
    if (!checks.empty()) {
        // The callback shares ownership of a fixed list, so it can run later on the worker without
        // reading state, which the UI thread may have changed by then.
        auto shared = std::make_shared<const std::vector<GuardGroup>>(std::move(checks));
        answer.before_first_move = [shared] { return check_guard_groups(*shared); };
    }
    return answer;
}

}  // namespace qf
