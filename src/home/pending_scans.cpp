/*
 * Holds disk scan requests back until the disk list is current, then starts them together as one
 * job. The functions share pending_scans, pending_since and disks in HomeState: queue_scan fills
 * the queue and asks for a listing, receive_disk_list polls the listing's channel and decides when
 * the wait is over, and start_pending_scans empties the queue. An arriving list is put in place
 * before the release, because the scan targets are built from it.
 */
#include "home/pending_scans.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/path_compare.h"
#include "home/disk_list.h"
#include "home/home_state.h"
#include "home/scan_jobs.h"
#include "settings/text_lookup.h"

namespace qf {
namespace {

void take_new_disk_list(HomeState& home, std::vector<DiskInfo> fresh) {
    for (DiskInfo& disk : fresh) {
        // The old list is still needed here, so the ticks are carried over before it is replaced;
        // a disk that was not in it starts unticked.
        disk.ticked = std::any_of(home.disks.begin(), home.disks.end(), [&](const DiskInfo& old) {
            return old.ticked && paths_equal(old.mount_path, disk.mount_path);
        });
    }
    home.disks = std::move(fresh);
}

}  // namespace

HomeEffects queue_scan(HomeState& home, const RepaintHandle& repaint, ScanTarget target, std::string label,
                       double now) {
    const bool waiting = std::any_of(home.pending_scans.begin(), home.pending_scans.end(),
                                     [&](const PendingScan& p) { return paths_equal(p.target.root, target.root); });
    if (waiting) return {};
    // Later requests leave the time alone, so they cannot prolong the wait: with requests at 10.0
    // and 11.0 the limit still runs out after 13.0.
    if (home.pending_scans.empty()) home.pending_since = now;
    home.pending_scans.push_back(PendingScan{std::move(target), std::move(label)});
    refresh_disk_list(home, repaint, now);
    HomeEffects effects;
    effects.repaint_in = 0;
    return effects;
}

HomeEffects start_pending_scans(HomeState& home, const RepaintHandle& repaint) {
    HomeEffects effects;
    if (home.pending_scans.empty()) return effects;
    std::vector<PendingScan> waiting = std::exchange(home.pending_scans, {});
    std::vector<ScanTarget> targets;
    std::string labels;
    std::string gone;
    for (PendingScan& request : waiting) {
        const auto listed = std::find_if(home.disks.begin(), home.disks.end(), [&](const DiskInfo& disk) {
            return paths_equal(disk.mount_path, request.target.root);
        });
        // Tested first, because with an empty list the search fails for every request and each
        // would be reported as gone.
        if (home.disks.empty()) {
            targets.push_back(std::move(request.target));
        } else if (listed == home.disks.end()) {
            // The disk went away while the request waited: scanning its empty mount point
            // would show a wrong, tiny disk.
            if (!gone.empty()) gone += ", ";
            gone += request.label;
            continue;
        } else {
            targets.push_back(scan_target_for_disk(*listed));
        }
        if (!labels.empty()) labels += ", ";
        labels += request.label;
    }
    if (!targets.empty()) effects = start_scan(home, repaint, std::move(targets), std::move(labels));
    // After the start, which clears the notice.
    if (!gone.empty()) effects.notice = tr_args_current("scan.open_failed", {"names", gone});
    return effects;
}

HomeEffects receive_disk_list(HomeState& home, const RepaintHandle& repaint, double now) {
    const bool waiting = !home.pending_scans.empty();
    if (!home.disk_list_job) {
        if (waiting) refresh_disk_list(home, repaint, now);
        return {};
    }
    auto message = home.disk_list_job->receiver.try_recv();
    if (!message && message.error() == RecvError::Empty) {
        if (!waiting) return {};
        // The listing job stays in flight after this release; its list is still taken over on a
        // later frame.
        if (now - home.pending_since > PENDING_SCAN_MAX_WAIT_SECS) return start_pending_scans(home, repaint);
        HomeEffects effects;
        effects.repaint_in = PENDING_SCAN_POLL_SECS;
        return effects;
    }
    const double started = home.disk_list_job->started;
    home.disk_list_job.reset();
    if (!message) {  // the listing ended without a list: the requests go with the list at hand
        return start_pending_scans(home, repaint);
    }
    take_new_disk_list(home, std::move(*message));
    if (!waiting) return {};
    // With a first request at 10.0, a listing begun at 9.5 leads to another one, while one begun
    // at 10.0 or later releases the queue.
    if (started >= home.pending_since) return start_pending_scans(home, repaint);
    refresh_disk_list(home, repaint, now);  // it began before the first request: its figures may be stale
    return {};
}

}  // namespace qf
