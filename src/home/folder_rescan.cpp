#include "home/folder_rescan.h"

#include <algorithm>
#include <utility>

#include "app/app.h"
#include "app/notice.h"
#include "cleanup/scan_by_id.h"
#include "core/path_compare.h"
#include "core/tree_query.h"
#include "home/pending_scans.h"
#include "home/scan_jobs.h"
#include "home/scan_records.h"
#include "home/tree_replacement.h"
#include "settings/node_label.h"
#include "settings/text_lookup.h"

namespace qf {
namespace {

bool same_request(const RescanRequest& a, const RescanRequest& b) {
    return a.scan_id == b.scan_id && a.add_missing == b.add_missing && a.name == b.name && paths_equal(a.path, b.path);
}

void apply_rescan_outcome(App& app, RescanInFlight& job, RescanOutcome& outcome) {
    const auto index = scan_index_by_id(app.home.scans, job.request.scan_id);
    // A scan forgotten or given another tree meanwhile: this outcome describes a tree gone.
    if (!index || app.home.scans[*index].tree != job.tree) return;
    job.tree.reset();
    const bool silent = job.request.add_missing;
    if (outcome) {
        replace_scan_tree(app, *index, std::move(*outcome), job.flags_at_start);
        if (!silent) show_toast(app, tr_args_current("rescan.done", {"name", job.name}));
        return;
    }
    if (silent) return;
    const char* key = outcome.error() == RescanFailure::DiskGone ? "rescan.disk_gone" : "rescan.failed";
    show_toast(app, tr_args_current(key, {"name", job.name}));
}

}  // namespace

void request_rescan(App& app, std::uint32_t node, double now) {
    HomeState& home = app.home;
    const auto shown = app.view.current_scan;
    if (!shown || *shown >= home.scans.size()) return;
    const ScanRecord& scan = home.scans[*shown];
    if (node != 0) {
        if (!scan.tree || node >= scan.tree->nodes.size()) return;
        auto path = node_path(scan.tree->nodes, node);
        if (!path) return;  // a lump or a space node has nothing to read again
        RescanRequest request{std::move(*path), node_label(scan.tree->nodes, node), scan.scan_id, false};
        const bool waiting = std::any_of(home.rescan_queue.begin(), home.rescan_queue.end(),
                                         [&](const RescanRequest& r) { return same_request(r, request); });
        if (!waiting) home.rescan_queue.push_back(std::move(request));
        rescan_folder(app);
        return;
    }
    ScanTarget target = scan.target;
    std::string label = root_display_name(app, target);
    if (target.expected_bytes) {
        queue_scan(app, std::move(target), std::move(label), now);
    } else {
        std::vector<ScanTarget> targets;
        targets.push_back(std::move(target));
        start_scan(app, std::move(targets), std::move(label));
    }
}

void rescan_folder(App& app) {
    HomeState& home = app.home;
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
        if (names.empty()) continue;

        RescanJob work{request.path, std::move(names), scan.removed, scan.tree, request.add_missing};
        auto [sender, receiver] = make_channel<RescanOutcome>();
        spawn_folder_rescan(std::move(work), std::move(sender), app.repaint);
        std::string name = request.name;
        home.rescan_job = RescanInFlight{std::move(receiver), std::move(name), std::move(request), scan.removed,
                                         scan.tree};
    }
}

// g++ 12 sees the tree inside the received expected-of-expected as maybe uninitialized when
// it inlines the channel's move; it is only read after the has-value checks.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
void receive_rescan_result(App& app) {
    auto& job = app.home.rescan_job;
    if (job) {
        auto message = job->receiver.try_recv();
        if (message || message.error() == RecvError::Disconnected) {
            RescanInFlight finished = std::move(*job);
            job.reset();
            if (message) {
                apply_rescan_outcome(app, finished, *message);
            } else {
                // A worker that ended without a word failed; what became of the disk is unknown.
                RescanOutcome failed = std::unexpected(RescanFailure::Failed);
                apply_rescan_outcome(app, finished, failed);
            }
        }
    }
    rescan_folder(app);
}
#pragma GCC diagnostic pop

}  // namespace qf
