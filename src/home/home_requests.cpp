/*
 * Carries out the home screen's requests on ticks, recent folders and background scans, and runs
 * two worker jobs, the folder picker and the check of recent folders. Both jobs follow one
 * pattern: the start function gives a detached thread the sending end of a channel and keeps the
 * receiver in the home state, the thread sends one message and asks for a repaint, and the receive
 * function polls without waiting. The threads own what they use and do not touch the home state;
 * results are merged in the receive functions.
 */
#include "home/home_requests.h"

#include <algorithm>
#include <system_error>

#include "core/display_path.h"
#include "core/path_compare.h"
#include "core/scan_lookup.h"
#include "home/scan_jobs.h"
#include "platform/folder_picker.h"
#include "platform/repaint.h"
#include "platform/thread.h"
#include "settings/text_lookup.h"

namespace qf {
namespace {

bool scanning_in_background(const HomeState& home, const std::filesystem::path& root) {
    return std::any_of(home.background_scans.begin(), home.background_scans.end(),
                       [&](const BackgroundScan& job) { return paths_equal(job.target.root, root); });
}

}  // namespace

bool contains_path(const std::vector<std::filesystem::path>& folders, const std::filesystem::path& path) {
    return std::any_of(folders.begin(), folders.end(), [&](const std::filesystem::path& p) { return paths_equal(p, path); });
}

TickedTargets ticked_targets(const HomeState& home, const std::vector<std::filesystem::path>& recent_folders) {
    TickedTargets out;
    std::vector<std::filesystem::path> taken;
    // Disks go first so that a folder equal to a ticked disk's mount path is already in `taken`: a
    // ticked disk at /data and a ticked folder /data give one target, with disks 1 and folders 0.
    for (const DiskInfo& disk : home.disks) {
        if (!disk.ticked || scanning_in_background(home, disk.mount_path) || contains_path(taken, disk.mount_path))
            continue;
        taken.push_back(disk.mount_path);
        out.targets.push_back(scan_target_for_disk(disk));
        out.labels.push_back(disk.name);
        ++out.disks;
    }
    // Walks the recent folders, not the ticks, so targets follow the recent order and a tick
    // without a recent entry yields none.
    for (const std::filesystem::path& folder : recent_folders) {
        if (!contains_path(home.ticked_folders, folder) || scanning_in_background(home, folder) ||
            contains_path(taken, folder))
            continue;
        taken.push_back(folder);
        ScanTarget target;
        target.root = folder;
        out.targets.push_back(std::move(target));
        out.labels.push_back(display_path(folder));
        ++out.folders;
    }
    return out;
}

TickedTargets take_ticked_targets(HomeState& home, const std::vector<std::filesystem::path>& recent_folders) {
    TickedTargets out = ticked_targets(home, recent_folders);
    // A disk that a background scan is busy with was left out of the targets, so its tick stays
    // for later.
    for (DiskInfo& disk : home.disks) {
        if (disk.ticked && !scanning_in_background(home, disk.mount_path)) disk.ticked = false;
    }
    // Compares with the disk targets too, so a folder that counted as its disk loses its tick as
    // well.
    std::erase_if(home.ticked_folders, [&](const std::filesystem::path& p) {
        return std::any_of(out.targets.begin(), out.targets.end(),
                           [&](const ScanTarget& t) { return paths_equal(t.root, p); });
    });
    return out;
}

void cancel_background_scan(HomeState& home, const std::filesystem::path& root, MonoTime now) {
    for (BackgroundScan& job : home.background_scans) {
        if (!paths_equal(job.target.root, root)) continue;
        // This only asks the scan to stop; the job stays in the list here.
        cancel_scan_progress(*job.progress, job.cancelled_at, now);
        return;
    }
}

void remove_recent_folder(HomeState& home, std::vector<std::filesystem::path>& recent_folders,
                          const std::filesystem::path& folder) {
    std::erase_if(recent_folders, [&](const std::filesystem::path& p) { return paths_equal(p, folder); });
    std::erase_if(home.ticked_folders, [&](const std::filesystem::path& p) { return paths_equal(p, folder); });
}

void add_picked_folders(HomeState& home, std::vector<std::filesystem::path>& recent_folders,
                        const std::vector<std::filesystem::path>& picked) {
    // Going backwards while inserting at the front keeps the picked order: A, B picked over the
    // list C, A gives first B, C, A and then A, B, C.
    for (auto it = picked.rbegin(); it != picked.rend(); ++it) {
        std::erase_if(recent_folders, [&](const std::filesystem::path& p) { return paths_equal(p, *it); });
        recent_folders.insert(recent_folders.begin(), *it);
        if (!find_scan_for_path(home.scans, *it) && !contains_path(home.ticked_folders, *it))
            home.ticked_folders.push_back(*it);
    }
}

void start_folder_picker(HomeState& home, const RepaintHandle& repaint, std::string title, std::string parent_window) {
    if (home.folder_picker) return;
    auto [sender, receiver] = make_channel<std::expected<std::vector<std::filesystem::path>, std::string>>();
    // Captured by value or moved in, because the thread outlives this call.
    auto body = [sender = std::move(sender), repaint, title = std::move(title),
                 parent_window = std::move(parent_window)]() mutable {
        (void)sender.send(pick_folders(title, parent_window));
        repaint.request();
    };
    spawn_detached("folder-picker", std::move(body));
    home.folder_picker = std::move(receiver);
}

HomeEffects receive_picked_folders(HomeState& home, std::vector<std::filesystem::path>& recent_folders) {
    HomeEffects effects;
    if (!home.folder_picker) return effects;
    auto message = home.folder_picker->try_recv();
    // Empty means that the picker is still open. Another receive error falls through, ends the
    // wait and is reported like a failed pick.
    if (!message && message.error() == RecvError::Empty) return effects;
    home.folder_picker.reset();
    if (!message || !*message) {
        effects.notice = tr_current("home.no_picker");
        return effects;
    }
    // The first dereference opens the channel's result, the second the picker's own.
    add_picked_folders(home, recent_folders, **message);
    return effects;
}

void start_recent_check(HomeState& home, const RepaintHandle& repaint, std::vector<std::filesystem::path> folders) {
    if (folders.empty()) return;
    auto [sender, receiver] = make_channel<std::vector<std::filesystem::path>>();
    auto body = [sender = std::move(sender), repaint, folders = std::move(folders)]() mutable {
        std::vector<std::filesystem::path> gone;
        for (const std::filesystem::path& folder : folders) {
            std::error_code ec;
            // The error_code overload keeps a failing lookup from throwing on the worker; it
            // returns false then, so the folder counts as gone.
            if (!std::filesystem::is_directory(folder, ec)) gone.push_back(folder);
        }
        (void)sender.send(std::move(gone));
        repaint.request();
    };
    spawn_detached("recent-check", std::move(body));
    home.recent_check = std::move(receiver);
}

void receive_recent_check(HomeState& home, std::vector<std::filesystem::path>& recent_folders) {
    if (!home.recent_check) return;
    auto message = home.recent_check->try_recv();
    if (!message && message.error() == RecvError::Empty) return;
    home.recent_check.reset();
    // A check that ended without a result removes nothing.
    if (!message) return;
    for (const std::filesystem::path& gone : *message) {
        std::erase_if(recent_folders, [&](const std::filesystem::path& p) { return paths_equal(p, gone); });
        std::erase_if(home.ticked_folders, [&](const std::filesystem::path& p) { return paths_equal(p, gone); });
    }
}

}  // namespace qf
