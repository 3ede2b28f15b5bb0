/*
 * Polls the scan jobs without waiting and turns what they sent into open scans or notices. A
 * receive has three outcomes: no message, a message holding a ScanFailure, or a message holding
 * results. Background jobs come first and are taken off their list before their outcome is
 * handled; the foreground job follows by the same steps. Results go through merge_all into the
 * application's scans, and the indices the view must follow are gathered in ReceivedScans.
 */
#include "app/worker_results.h"

#include <chrono>

#include "app/app.h"
#include "app/forget_scan.h"
#include "app/notice.h"
#include "app/scan_requests.h"
#include "core/display_path.h"
#include "core/path_compare.h"
#include "home/scan_records.h"
#include "settings/text_lookup.h"

namespace qf {
namespace {

// A job that was not cancelled has no time here, so its grace period is never over.
bool grace_over(const std::optional<MonoTime>& cancelled_at, MonoTime now) {
    return cancelled_at && std::chrono::duration<double>(now - *cancelled_at).count() > CANCEL_GRACE_SECS;
}

// A scanner that ended without its message (it died or was lost): the job failed.
std::string lost_scan_text(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) {
        if (!joined.empty()) joined += ", ";
        joined += name;
    }
    return tr_args_current("scan.lost", {"names", joined});
}

// A scan that gave nothing: the folders that no longer exist lose their open scans (their
// figures and queued items would only be stale), and the notice says which are gone and which
// could not be opened.
void report_scan_failure(App& app, const ScanFailure& failure) {
    std::string gone_names;
    for (const std::filesystem::path& root : failure.gone_roots) {
        // Runs from the last scan down, so that removing entry i shifts only entries already
        // visited.
        for (std::size_t i = app.home.scans.size(); i-- > 0;)
            if (paths_equal(app.home.scans[i].target.root, root)) forget_scan(app, i);
        if (!gone_names.empty()) gone_names += ", ";
        gone_names += display_path(root);
    }
    std::string text = gone_names.empty() ? std::string() : tr_args_current("scan.root_gone", {"names", gone_names});
    // The space goes in only between two texts, so either one alone is shown without a stray
    // blank.
    if (!failure.text.empty()) text += (text.empty() ? "" : " ") + failure.text;
    show_toast(app, std::move(text));
}

// Moves the target and tree out of each result: whatever a caller needs from them must be read
// before this call.
std::vector<MergedScan> merge_all(App& app, std::vector<ScanResult>& results, ReceivedScans& received) {
    std::vector<MergedScan> merged;
    for (ScanResult& result : results) {
        merged.push_back(merge_scan_result(app, std::move(result.target), std::move(result.tree)));
        if (merged.back().replaced) received.replaced.push_back(merged.back().index);
    }
    return merged;
}

}  // namespace

ReceivedScans receive_scan_results(App& app) {
    ReceivedScans received;
    HomeState& home = app.home;
    const MonoTime now = mono_now();

    // The index advances only past a job that stays; after an erase the next job already stands at
    // i.
    for (std::size_t i = 0; i < home.background_scans.size();) {
        BackgroundScan& job = home.background_scans[i];
        auto message = job.receiver.try_recv();
        if (!message) {
            if (grace_over(job.cancelled_at, now)) {
                home.background_scans.erase(home.background_scans.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            // Nothing yet; or closed after a cancel, which the grace period ends.
            if (message.error() == RecvError::Empty || job.cancelled_at) {
                ++i;
                continue;
            }
        }
        // Moved out before the erase, after which the reference `job` would no longer name this
        // job.
        BackgroundScan finished = std::move(job);
        home.background_scans.erase(home.background_scans.begin() + static_cast<std::ptrdiff_t>(i));
        const bool cancelled = finished.progress->cancel.load();
        // The channel closed without a cancel. A failure is reported even for a cancelled job,
        // while a cancelled job's results are dropped.
        if (!message) {
            show_toast(app, lost_scan_text({display_path(finished.target.root)}));
        } else if (!*message) {
            report_scan_failure(app, message->error());
        } else if (!cancelled) {
            std::vector<ScanResult>& results = **message;
            if (const auto notice = disconnected_notice(disconnected_root_names(app.home.disks, results))) show_toast(app, *notice);
            merge_all(app, results, received);
        }
    }
    // While background jobs remain, another frame is asked for so that they are polled again.
    if (!home.background_scans.empty()) request_repaint(app.ui, 0);

    if (!home.scan_job) return received;
    // Tested before the receive, unlike above: once the grace period is over, the job goes even if
    // a message is waiting.
    if (grace_over(home.scan_job->cancelled_at, now)) {
        home.scan_job.reset();
        return received;
    }
    auto message = home.scan_job->receiver.try_recv();
    if (!message && (message.error() == RecvError::Empty || home.scan_job->cancelled_at)) return received;
    // Read before the reset, which destroys the job; the message is already a value of its own.
    const bool cancelled = home.scan_job->progress->cancel.load();
    home.scan_job.reset();
    if (!message) {
        std::vector<std::string> names;
        for (const TargetRow& row : home.target_rows) names.push_back(row.name);
        show_toast(app, lost_scan_text(names));
        return received;
    }
    if (!*message) {
        report_scan_failure(app, message->error());
        return received;
    }
    if (cancelled) return received;
    std::vector<ScanResult>& results = **message;
    const std::vector<std::string> names = disconnected_root_names(app.home.disks, results);
    std::uint64_t unreadable = 0;
    for (const ScanResult& result : results) {
        // Disconnected trees stay out of the sum: with 40 unreadable in a disconnected tree and 3
        // in another, it is 3. It is shown only when there is no disconnection notice.
        if (!result.tree.disconnected) unreadable += result.tree.unreadable;
    }
    const std::vector<MergedScan> merged = merge_all(app, results, received);
    home.scan_label.clear();
    if (const auto notice = disconnected_notice(names)) {
        show_toast(app, *notice);
    } else if (unreadable > 0) {
        show_toast(app, tr_plural("scan.unreadable", unreadable));
    }
    if (merged.size() == 1) received.show = merged.front().index;
    return received;
}

}  // namespace qf
