/*
 * Turns paths and disks into scan targets and starts, adopts or cancels the scanners for them.
 * start_scan fills either the single foreground slot or the background list, and both get their
 * scanner from scanner_for, which prefers an early one for the same root. A scanner and its job
 * share one ScanProgress, whose cancel flag is how a stop is requested, while the outcome arrives
 * through the job's receiver. Roots are compared with paths_equal throughout.
 */
#include "home/scan_jobs.h"

#include <algorithm>
#include <system_error>

#include "core/display_path.h"
#include "core/path_compare.h"
#include "core/scan_workers.h"
#include "home/home_state.h"
#include "platform/repaint.h"
#include "settings/text_lookup.h"

namespace qf {
namespace {

std::filesystem::path absolute_root(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    // When the path can't be made absolute, it is cleaned up as given.
    if (ec) full = path;
    const bool has_parent_part =
        std::any_of(full.begin(), full.end(), [](const std::filesystem::path& part) { return part == ".."; });
    if (has_parent_part) {
        // ".." after a link means the link target's parent: only the file system knows it.
        std::filesystem::path resolved = std::filesystem::weakly_canonical(full, ec);
        // If the file system can't resolve the path, the textual clean-up below is used instead.
        if (!ec) return resolved;
    }
    full = full.lexically_normal();
    // "/a/b/" becomes "/a/b": a trailing separator is not a part of its own.
    if (full.has_relative_path() && !full.has_filename()) full = full.parent_path();
    return full;
}

std::string open_failed_text(const std::string& names) { return tr_args_current("scan.open_failed", {"names", names}); }

// A target that is a listed disk's mount point is shown by the disk's name, any other by its path.
TargetRow row_for(const HomeState& home, const ScanTarget& target) {
    for (const DiskInfo& disk : home.disks) {
        if (paths_equal(disk.mount_path, target.root)) return {disk.name, target.expected_bytes};
    }
    return {display_path(target.root), target.expected_bytes};
}

}  // namespace

std::vector<ScanTarget> collect_scan_targets(std::vector<std::filesystem::path> paths) {
    std::vector<ScanTarget> targets;
    targets.reserve(paths.size());
    for (std::filesystem::path& path : paths) {
        ScanTarget target;
        target.root = absolute_root(path);
        targets.push_back(std::move(target));
    }
    return targets;
}

ScanTarget scan_target_for_disk(const DiskInfo& disk) {
    ScanTarget target;
    target.root = disk.mount_path;
    // 500 total with 200 free expects 300 bytes. More free than total would wrap the unsigned
    // subtraction, so it gives 0.
    target.expected_bytes = disk.free_bytes > disk.total_bytes ? 0 : disk.total_bytes - disk.free_bytes;
    target.volume_id = disk.volume_id;
    target.display_name = disk.name;
    return target;
}

void cancel_scan_progress(ScanProgress& progress, std::optional<MonoTime>& cancelled_at, MonoTime now) {
    progress.cancel.store(true);
    // A repeated cancel keeps the first time, so the time since the request isn't restarted.
    if (!cancelled_at) cancelled_at = now;
}

void cancel_every_scan(HomeState& home, MonoTime now) {
    if (home.scan_job) cancel_scan_progress(*home.scan_job->progress, home.scan_job->cancelled_at, now);
    for (BackgroundScan& scan : home.background_scans) cancel_scan_progress(*scan.progress, scan.cancelled_at, now);
}

namespace {

// The scanner for `targets`: the early one of that root when there is one, else a new one.
EarlyScan scanner_for(std::vector<ScanTarget> targets, std::vector<EarlyScan>& early, const RepaintHandle& repaint) {
    // An early scanner covers a single root, so a list of several targets is never matched against
    // them.
    if (targets.size() == 1) {
        const auto it = std::find_if(early.begin(), early.end(),
                                     [&](const EarlyScan& scan) { return paths_equal(scan.target.root, targets.front().root); });
        if (it != early.end()) {
            EarlyScan taken = std::move(*it);
            // Taken out of the list so that CancelLeftovers in start_scan doesn't cancel the
            // scanner just adopted.
            early.erase(it);
            return taken;
        }
    }
    // The first target is copied here because the list is moved into the scanner below.
    EarlyScan scan{targets.empty() ? ScanTarget{} : targets.front(), {}, std::make_shared<ScanProgress>(), mono_now()};
    auto [sender, receiver] = make_channel<ScanOutcome>();
    scan.receiver = std::move(receiver);
    spawn_scanner(std::move(targets), scan.progress, std::move(sender), repaint, open_failed_text);
    return scan;
}

}  // namespace

std::vector<EarlyScan> start_early_scans(const std::vector<ScanTarget>& targets, const RepaintHandle& repaint) {
    std::vector<EarlyScan> started;
    // An empty list to search, so each target gets a new scanner.
    std::vector<EarlyScan> none;
    for (const ScanTarget& target : targets) started.push_back(scanner_for({target}, none, repaint));
    return started;
}

HomeEffects start_scan(HomeState& home, const RepaintHandle& repaint, std::vector<ScanTarget> targets,
                       std::string label, std::vector<EarlyScan> early) {
    // Early scanners no target takes are stopped; their outcomes are never read.
    struct CancelLeftovers {
        std::vector<EarlyScan>& early;
        ~CancelLeftovers() {
            for (EarlyScan& scan : early) scan.progress->cancel.store(true);
        }
    } leftovers{early};
    HomeEffects effects;
    if (targets.empty()) {
        effects.notice = tr_current("scan.tick_one");
        return effects;
    }
    effects.clear_notice = true;
    // The rings page gives way to the home or progress screen.
    effects.leave_rings = true;
    // Several targets, or one while background scans exist, go to the loop below, which leaves a
    // running foreground scan alone.
    if (targets.size() == 1 && home.background_scans.empty()) {
        if (home.scan_job) {
            // Superseded: cancelled, and its receiver dropped so its outcome is never read.
            cancel_scan_progress(*home.scan_job->progress, home.scan_job->cancelled_at, mono_now());
            home.scan_job.reset();
        }
        home.scan_label = std::move(label);
        // Must be built before the targets are moved away on the next line.
        home.target_rows = {row_for(home, targets.front())};
        EarlyScan scan = scanner_for(std::move(targets), early, repaint);
        home.scan_job = ScanJob{std::move(scan.receiver), scan.started, std::move(scan.progress), std::nullopt};
        return effects;
    }
    for (ScanTarget& target : targets) {
        // Jobs added earlier in this loop are seen too, so a root listed twice in one request is
        // started once.
        const bool running = std::any_of(home.background_scans.begin(), home.background_scans.end(),
                                         [&](const BackgroundScan& job) { return paths_equal(job.target.root, target.root); });
        if (running) continue;
        // Passes a copy, since target itself is moved into the job afterwards.
        EarlyScan scan = scanner_for({target}, early, repaint);
        home.background_scans.push_back(
            BackgroundScan{std::move(target), std::move(scan.receiver), scan.started, std::move(scan.progress), std::nullopt});
    }
    return effects;
}

}  // namespace qf
