/*
 * Keeps the list of open scans in `HomeState` in step with finished scans and with items that come
 * back to disk. A finished tree becomes a record under a fresh id; when a record of the same root
 * is open it takes that record's place, and the waiting folder rescans are moved to the new id or
 * dropped. A restored item either gets its removed mark cleared or is queued as a silent rescan.
 * The functions change the state they are given directly, without locking.
 */
#include "home/scan_records.h"

#include <algorithm>
#include <utility>

#include "core/display_path.h"
#include "core/path_compare.h"
#include "core/scan_by_id.h"
#include "core/tree_query.h"
#include "core/unicode_text.h"
#include "home/home_state.h"
#include "home/recent_folders.h"
#include "settings/text_lookup.h"

namespace qf {
namespace {

// A scan of the same root under a new id: folder rescans of the old id follow it when they
// are silent refreshes (an item put back must reappear), user rescans go.
void follow_replaced_scan_rescans(HomeState& home, std::uint64_t old_id, std::uint64_t new_id) {
    if (home.rescan_job && home.rescan_job->request.scan_id == old_id) {
        // Abandoned: dropping its receiver means its outcome is never applied.
        RescanRequest request = std::move(home.rescan_job->request);
        home.rescan_job.reset();
        if (request.add_missing) {
            request.scan_id = new_id;
            home.rescan_queue.push_back(std::move(request));
        }
    }
    // This must run before the loop below: once the ids are rewritten, user rescans of the old
    // scan could no longer be told apart. With old id 4 and new id 7, a queued user rescan of 4
    // goes, a silent one becomes 7, and one of scan 5 stays.
    std::erase_if(home.rescan_queue, [&](const RescanRequest& r) { return r.scan_id == old_id && !r.add_missing; });
    for (RescanRequest& request : home.rescan_queue) {
        if (request.scan_id == old_id) request.scan_id = new_id;
    }
}

// The prefix of `relative` down to its first part that `nodes` lack (all of it when none is
// missing).
std::filesystem::path shortest_missing_prefix(const std::vector<TreeNode>& nodes,
                                              const std::filesystem::path& relative) {
    // The part is appended before the lookup, so the result includes the missing part itself: for
    // `a/b/c/d` in a tree that has `a/b` but no `c`, it is `a/b/c`.
    std::filesystem::path prefix;
    for (const std::string& part : path_parts(relative)) {
        prefix /= part;
        if (!find_node_by_path(nodes, prefix)) break;
    }
    return prefix;
}

}  // namespace

std::string root_display_name(const std::vector<DiskInfo>& disks, const ScanTarget& target) {
    for (const DiskInfo& disk : disks) {
        if (paths_equal(disk.mount_path, target.root)) return disk.name;
    }
    return display_path(target.root);
}

MergedScan add_scan_record(HomeState& home, ScanTarget target, ScanTree tree) {
    const std::uint64_t scan_id = home.next_scan_id++;
    ScanRecord record;
    if (tree.disconnected) record.disconnected_name = root_display_name(home.disks, target);
    record.tree = std::make_shared<const ScanTree>(std::move(tree));
    record.scan_id = scan_id;
    record.generation = 0;

    // The volume decides only when both sides know theirs, so two disks mounted in turn at one
    // path stay separate scans. The lambda reads `target` by reference, so the search has to
    // finish before `target` is moved into the record.
    const auto same_root = [&](const ScanRecord& old) {
        if (!paths_equal(old.target.root, target.root)) return false;
        if (old.target.volume_id && target.volume_id) return *old.target.volume_id == *target.volume_id;
        return true;
    };
    const auto match = std::find_if(home.scans.begin(), home.scans.end(), same_root);
    record.target = std::move(target);
    if (match != home.scans.end()) {
        // Swapping in place keeps the index of every other record unchanged.
        ScanRecord old = std::exchange(*match, std::move(record));
        follow_replaced_scan_rescans(home, old.scan_id, scan_id);
        // Copied out first, because `old` is moved away on the next line.
        const std::uint64_t old_id = old.scan_id;
        free_in_background(std::move(old));
        return {static_cast<std::size_t>(match - home.scans.begin()), true, old_id};
    }
    home.scans.push_back(std::move(record));
    return {home.scans.size() - 1, false, std::nullopt};
}

std::vector<std::string> disconnected_root_names(const std::vector<DiskInfo>& disks,
                                                 const std::vector<ScanResult>& results) {
    std::vector<std::string> names;
    for (const ScanResult& result : results) {
        if (result.tree.disconnected) names.push_back(root_display_name(disks, result.target));
    }
    return names;
}

std::optional<std::string> disconnected_notice(const std::vector<std::string>& names) {
    if (names.empty()) return std::nullopt;
    std::string joined;
    for (const std::string& name : names) {
        if (!joined.empty()) joined += ", ";
        joined += name;
    }
    return tr_args_current("disconnected.notice", {"names", joined});
}

void refresh_path_in_scan(HomeState& home, std::uint64_t scan_id, const std::filesystem::path& path) {
    auto& scans = home.scans;
    const std::optional<std::size_t> index = scan_index_by_id(scans, scan_id);
    if (!index || !scans[*index].tree) return;
    ScanRecord* const record = &scans[*index];
    const auto relative = path_below(path, record->target.root);
    if (!relative) return;
    const auto& nodes = record->tree->nodes;
    if (const auto node = find_node_by_path(nodes, *relative)) {
        // `removed` may be shorter than the node list; a node beyond its end counts as not
        // removed. The generation rises only when a mark really changes, so a needless refresh
        // leaves caches valid.
        if (*node < record->removed.size() && record->removed[*node] != 0) {
            record->removed[*node] = 0;
            ++record->generation;
        }
        return;
    }
    // The tree lacks the item: read again the shallowest part of its path it lacks.
    const std::filesystem::path missing = shortest_missing_prefix(nodes, *relative);
    const std::vector<std::string> parts = path_parts(missing);
    RescanRequest request{record->target.root / missing, parts.empty() ? std::string() : lossy_utf8(parts.back()),
                          scan_id, true};
    // Compares silent requests only, so a user rescan of the same folder does not suppress this
    // one. Both the running job and the queue are checked.
    const auto same = [&](const RescanRequest& r) {
        return r.add_missing && r.scan_id == request.scan_id && r.name == request.name && paths_equal(r.path, request.path);
    };
    if (home.rescan_job && same(home.rescan_job->request)) return;
    if (std::any_of(home.rescan_queue.begin(), home.rescan_queue.end(), same)) return;
    home.rescan_queue.push_back(std::move(request));
}

}  // namespace qf
