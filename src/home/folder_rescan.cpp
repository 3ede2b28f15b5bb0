/*
 * Reads a folder or a whole scan again. A folder becomes a RescanRequest in home.rescan_queue,
 * from which rescan_folder starts one worker at a time; take_finished_rescan hands over the result
 * and frees the slot, and rescan_folder must then be called again to start the next. A scan may be
 * closed or its tree replaced meanwhile, so requests name it by id and path, and
 * rescan_target_index tells whether a result still fits.
 */
#include "home/folder_rescan.h"

#include <algorithm>
#include <utility>

#include "core/scan_by_id.h"
#include "core/path_compare.h"
#include "core/tree_query.h"
#include "home/pending_scans.h"
#include "home/scan_jobs.h"
#include "home/scan_records.h"
#include "platform/repaint.h"
#include "settings/node_label.h"
#include "settings/text_lookup.h"

namespace qf {
namespace {

// add_missing is part of the match, so a plain request never stands in for one that adds missing
// entries, or the reverse.
bool same_request(const RescanRequest& a, const RescanRequest& b) {
    return a.scan_id == b.scan_id && a.add_missing == b.add_missing && a.name == b.name && paths_equal(a.path, b.path);
}

}  // namespace

HomeEffects request_rescan(HomeState& home, const RepaintHandle& repaint, std::optional<std::size_t> shown,
                           std::uint32_t node, double now) {
    if (!shown || *shown >= home.scans.size()) return {};
    const ScanRecord& scan = home.scans[*shown];
    // Node 0 is the root and falls through to a new scan of the whole target.
    if (node != 0) {
        if (!scan.tree || node >= scan.tree->nodes.size()) return {};
        auto path = node_path(scan.tree->nodes, node);
        if (!path) return {};  // a lump or a space node has nothing to read again
        RescanRequest request{std::move(*path), node_label(scan.tree->nodes, node), scan.scan_id, false};
        // Only waiting requests are compared. Asking again for the folder being read now queues a
        // second read, which can pick up changes the first one missed.
        const bool waiting = std::any_of(home.rescan_queue.begin(), home.rescan_queue.end(),
                                         [&](const RescanRequest& r) { return same_request(r, request); });
        if (!waiting) home.rescan_queue.push_back(std::move(request));
        rescan_folder(home, repaint);
        return {};
    }
    ScanTarget target = scan.target;
    std::string label = root_display_name(home.disks, target);
    // A target with a known expected size goes through the scan queue; others are started
    // directly.
    if (target.expected_bytes) return queue_scan(home, repaint, std::move(target), std::move(label), now);
    std::vector<ScanTarget> targets;
    targets.push_back(std::move(target));
    return start_scan(home, repaint, std::move(targets), std::move(label));
}

void rescan_folder(HomeState& home, const RepaintHandle& repaint) {
    // Passes over requests that can no longer run, and ends once a started job fills the slot or
    // the queue is empty.
    while (!home.rescan_job && !home.rescan_queue.empty()) {
        RescanRequest request = std::move(home.rescan_queue.front());
        home.rescan_queue.pop_front();
        const auto index = scan_index_by_id(home.scans, request.scan_id);
        if (!index) continue;
        const ScanRecord& scan = home.scans[*index];
        if (!scan.tree) continue;
        const auto below = path_below(request.path, scan.target.root);
        if (!below) continue;
        std::vector<std::string> names = path_parts(*below);
        // No names means the path is the scan's root itself, which is not handled as a folder
        // rescan.
        if (names.empty()) continue;

        // The worker and the in-flight record get the same tree, so the result can later be
        // matched to the tree it was made from.
        RescanJob work{request.path, std::move(names), scan.removed, scan.tree, request.add_missing};
        auto [sender, receiver] = make_channel<RescanOutcome>();
        spawn_folder_rescan(std::move(work), std::move(sender), repaint);
        // Taken before request is moved into the record.
        std::string name = request.name;
        home.rescan_job = RescanInFlight{std::move(receiver), std::move(name), std::move(request), scan.removed,
                                         scan.tree};
    }
}

// g++ 12 sees the tree inside the received expected-of-expected as maybe uninitialized when
// it inlines the channel's move; it is only read after the has-value checks.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
std::optional<FinishedRescan> take_finished_rescan(HomeState& home) {
    auto& job = home.rescan_job;
    if (!job) return std::nullopt;
    auto message = job->receiver.try_recv();
    // Only an empty channel means "still running"; a closed one goes on to the failure at the end.
    if (!message && message.error() == RecvError::Empty) return std::nullopt;
    RescanInFlight finished = std::move(*job);
    // Freed on failure too, or no waiting request could ever start.
    job.reset();
    if (message) return FinishedRescan{std::move(finished), std::move(*message)};
    // A worker that ended without a word failed; what became of the disk is unknown.
    return FinishedRescan{std::move(finished), std::unexpected(RescanFailure::Failed)};
}
#pragma GCC diagnostic pop

std::optional<std::size_t> rescan_target_index(const HomeState& home, const FinishedRescan& finished) {
    const auto index = scan_index_by_id(home.scans, finished.job.request.scan_id);
    // Finding the scan is not enough: with another tree in place, the result describes nodes that
    // are no longer there.
    if (!index || home.scans[*index].tree != finished.job.tree) return std::nullopt;
    return index;
}

std::optional<RescanNotice> rescan_notice(const FinishedRescan& finished) {
    // Rescans that add missing entries end without a notice, whether they worked or not.
    if (finished.job.request.add_missing) return std::nullopt;
    const std::string& name = finished.job.name;
    // A folder that has vanished arrives as a successful outcome with gone set, not as an error.
    if (finished.outcome)
        return RescanNotice{tr_args_current(finished.outcome->gone ? "rescan.gone" : "rescan.done", {"name", name})};
    const char* key = finished.outcome.error() == RescanFailure::DiskGone ? "rescan.disk_gone" : "rescan.failed";
    return RescanNotice{tr_args_current(key, {"name", name}), true};
}

void forget_rescans_of_scan(HomeState& home, std::uint64_t scan_id) {
    // Dropping the job drops its receiver, so a late answer is never taken. The next waiting
    // request is not started here.
    if (home.rescan_job && home.rescan_job->request.scan_id == scan_id) home.rescan_job.reset();
    std::erase_if(home.rescan_queue, [&](const RescanRequest& r) { return r.scan_id == scan_id; });
}

}  // namespace qf
