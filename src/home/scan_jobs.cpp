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
    if (ec) full = path;
    const bool has_parent_part =
        std::any_of(full.begin(), full.end(), [](const std::filesystem::path& part) { return part == ".."; });
    if (has_parent_part) {
        // ".." after a link means the link target's parent: only the file system knows it.
        std::filesystem::path resolved = std::filesystem::weakly_canonical(full, ec);
        if (!ec) return resolved;
    }
    full = full.lexically_normal();
    // "/a/b/" becomes "/a/b": a trailing separator is not a part of its own.
    if (full.has_relative_path() && !full.has_filename()) full = full.parent_path();
    return full;
}

std::string open_failed_text(const std::string& names) { return tr_args_current("scan.open_failed", {"names", names}); }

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
    target.expected_bytes = disk.free_bytes > disk.total_bytes ? 0 : disk.total_bytes - disk.free_bytes;
    target.volume_id = disk.volume_id;
    target.display_name = disk.name;
    return target;
}

void cancel_scan_progress(ScanProgress& progress, std::optional<MonoTime>& cancelled_at, MonoTime now) {
    progress.cancel.store(true);
    if (!cancelled_at) cancelled_at = now;
}

HomeEffects start_scan(HomeState& home, const RepaintHandle& repaint, std::vector<ScanTarget> targets,
                       std::string label) {
    HomeEffects effects;
    if (targets.empty()) {
        effects.notice = tr_current("scan.tick_one");
        return effects;
    }
    effects.clear_notice = true;
    // The rings page gives way to the home or progress screen.
    effects.leave_rings = true;
    if (targets.size() == 1 && home.background_scans.empty()) {
        if (home.scan_job) {
            // Superseded: cancelled, and its receiver dropped so its outcome is never read.
            cancel_scan_progress(*home.scan_job->progress, home.scan_job->cancelled_at, mono_now());
            home.scan_job.reset();
        }
        home.scan_label = std::move(label);
        home.target_rows = {row_for(home, targets.front())};
        auto progress = std::make_shared<ScanProgress>();
        auto [sender, receiver] = make_channel<ScanOutcome>();
        spawn_scanner(std::move(targets), progress, std::move(sender), repaint, open_failed_text);
        home.scan_job = ScanJob{std::move(receiver), mono_now(), std::move(progress), std::nullopt};
        return effects;
    }
    for (ScanTarget& target : targets) {
        const bool running = std::any_of(home.background_scans.begin(), home.background_scans.end(),
                                         [&](const BackgroundScan& job) { return paths_equal(job.target.root, target.root); });
        if (running) continue;
        auto progress = std::make_shared<ScanProgress>();
        auto [sender, receiver] = make_channel<ScanOutcome>();
        spawn_scanner({target}, progress, std::move(sender), repaint, open_failed_text);
        home.background_scans.push_back(
            BackgroundScan{std::move(target), std::move(receiver), mono_now(), std::move(progress), std::nullopt});
    }
    return effects;
}

}  // namespace qf
