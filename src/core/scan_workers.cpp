#include "core/scan_workers.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "core/category.h"
#include "core/name_scripts.h"
#include "core/root_scan.h"
#include "core/scan_context.h"
#include "core/tree_edit.h"
#include "core/tree_query.h"
#include "core/unicode_text.h"
#include "platform/dir_reader.h"
#include "platform/thread.h"

namespace qf {
namespace {

bool opens_as_folder(const std::filesystem::path& path) {
    const auto identity = dir_identity(path);
    return identity || identity.error().kind == ErrorKind::PermissionDenied;
}

// A folder target whose path is missing while the folder above it is there: deleted, not on a
// disk that went away (a disk's own target may only be unplugged).
bool folder_gone(const ScanTarget& target) {
    if (target.volume_id || target.expected_bytes || !target.root.has_relative_path()) return false;
    struct stat st {};
    if (::lstat(target.root.c_str(), &st) == 0 || errno != ENOENT) return false;
    return ::stat(target.root.parent_path().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<ScanEntry> reread_file(const std::filesystem::path& path, const std::string& name) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    const std::uint64_t size = file_standard_info(path.c_str(), static_cast<std::uint64_t>(st.st_size), 0);
    return category_of(name, size, clamp_unix_time(st.st_mtime));
}

std::optional<ScanEntry> reread_folder(const std::filesystem::path& path, const std::string& name) {
    ScanTarget target;
    target.root = path;
    ScanProgress progress;  // this thread's alone: nobody watches or cancels it
    ScanTree tree = scan_target(target, progress);
    // A folder that no longer opens (permission taken away, or deleted while it was read)
    // keeps its old entry.
    if (tree.disconnected || tree.nodes.empty() || tree.nodes[0].category == UNREADABLE_MARK) return std::nullopt;
    // A copy: the names of a scan's tree live in its store, which goes with the tree.
    ScanEntry entry = node_to_entry(tree.nodes, {}, 0);
    entry.name = name;
    return entry;
}

}  // namespace

void scanner_thread_body(std::vector<ScanTarget> targets, std::shared_ptr<ScanProgress> progress,
                         Sender<ScanOutcome> outcome, RepaintHandle repaint, OpenFailedText open_failed) {
    std::vector<ScanResult> results;
    results.reserve(targets.size());
    std::string failed;
    std::vector<std::filesystem::path> gone;
    for (ScanTarget& target : targets) {
        if (progress->cancel.load()) break;
        const std::uint64_t bytes_before = progress->bytes.load();
        if (!opens_as_folder(target.root)) {
            if (folder_gone(target)) {
                gone.push_back(target.root);
            } else {
                if (!failed.empty()) failed += ", ";
                failed += lossy_utf8(target.root.native());
            }
            {
                std::lock_guard lock(progress->root_totals_mutex);
                progress->root_totals.emplace_back(0, 0.0);
            }
            progress->roots_done.fetch_add(1);
            continue;
        }
        ScanTree tree = scan_paths({target}, *progress);
        if (progress->cancel.load()) break;
        tree.names = name_scripts_of_tree(tree.nodes);
        {
            std::lock_guard lock(progress->root_totals_mutex);
            progress->root_totals.emplace_back(progress->bytes.load() - bytes_before, tree.secs);
        }
        progress->roots_done.fetch_add(1);
        results.push_back(ScanResult{std::move(target), std::move(tree)});
    }
    targets.clear();
    ScanOutcome message = ScanOutcome(std::move(results));
    if (message->empty() && (!failed.empty() || !gone.empty()))
        message = std::unexpected(ScanFailure{failed.empty() ? std::string() : open_failed(failed), std::move(gone)});
    progress.reset();
    (void)outcome.send(std::move(message));
    repaint.request();
}

RescanOutcome rescan_folder_now(const RescanJob& job) {
    const auto failed = std::unexpected(RescanFailure::Failed);
    if (job.names.empty() || !job.tree) return failed;
    const std::vector<TreeNode>& nodes = job.tree->nodes;
    if (nodes.empty()) return failed;
    const auto root = node_path(nodes, 0);
    const auto disk_gone = [&] { return root && !opens_as_folder(*root); };
    if (disk_gone()) return std::unexpected(RescanFailure::DiskGone);

    const auto rebuilt = [&](ScanEntry whole, bool gone) {
        RescannedTree out{build_tree(std::move(whole), nodes.size() + 1024), gone};
        out.tree.unreadable = job.tree->unreadable;
        out.tree.secs = job.tree->secs;
        out.tree.root_facts = job.tree->root_facts;
        out.tree.names = name_scripts_of_tree(out.tree.nodes);
        return out;
    };

    struct stat st {};
    if (::lstat(job.path.c_str(), &st) != 0) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        // Its disk may have gone instead: then that is the reason.
        if (disk_gone()) return std::unexpected(RescanFailure::DiskGone);
        if (!missing || job.add_missing) return failed;
        // Deleted since the scan: it leaves the tree, and the folders above it shrink.
        std::filesystem::path relative;
        for (const std::string& name : job.names) relative /= name;
        const auto node = find_node_by_path(nodes, relative);
        if (!node || *node == 0) return failed;
        std::vector<std::uint8_t> without(job.removed);
        without.resize(std::max(without.size(), nodes.size()), 0);
        without[*node] = 1;
        return rebuilt(node_to_entry(nodes, without, 0), true);
    }
    // An item the tree already has is read as the folder it was; a refresh looks at what the
    // path is now (a symbolic link is examined as itself, like a file).
    const bool folder = job.add_missing ? S_ISDIR(st.st_mode) : true;
    auto entry = folder ? reread_folder(job.path, job.names.back()) : reread_file(job.path, job.names.back());
    // The disk may have gone while the item was read: then that is the reason.
    if (!entry) return disk_gone() ? std::unexpected(RescanFailure::DiskGone) : failed;

    ScanEntry whole = node_to_entry(nodes, job.removed, 0);
    if (!graft_entry(whole, job.names, std::move(*entry), job.add_missing)) return failed;
    return rebuilt(std::move(whole), false);
}

void folder_rescan_thread_body(RescanJob job, Sender<RescanOutcome> outcome, RepaintHandle repaint) {
    RescanOutcome message = rescan_folder_now(job);
    job.tree.reset();
    (void)outcome.send(std::move(message));
    repaint.request();
}

void disk_list_thread_body(Sender<std::vector<DiskInfo>> outcome, RepaintHandle repaint) {
    (void)outcome.send(list_drives());
    repaint.request();
}

void spawn_scanner(std::vector<ScanTarget> targets, std::shared_ptr<ScanProgress> progress,
                   Sender<ScanOutcome> outcome, RepaintHandle repaint, OpenFailedText open_failed) {
    spawn_detached(
        "scanner", [targets = std::move(targets), progress = std::move(progress), outcome = std::move(outcome),
                    repaint = std::move(repaint), open_failed = std::move(open_failed),
                    hold = hold_process_open()]() mutable {
            scanner_thread_body(std::move(targets), std::move(progress), std::move(outcome), std::move(repaint),
                                std::move(open_failed));
            hold.reset();
        });
}

void spawn_folder_rescan(RescanJob job, Sender<RescanOutcome> outcome, RepaintHandle repaint) {
    spawn_detached("folder-rescan", [job = std::move(job), outcome = std::move(outcome), repaint = std::move(repaint),
                                     hold = hold_process_open()]() mutable {
        folder_rescan_thread_body(std::move(job), std::move(outcome), std::move(repaint));
        hold.reset();
    });
}

void spawn_disk_list(Sender<std::vector<DiskInfo>> outcome, RepaintHandle repaint) {
    spawn_detached("disk-list", [outcome = std::move(outcome), repaint = std::move(repaint)]() mutable {
        disk_list_thread_body(std::move(outcome), std::move(repaint));
    });
}

}  // namespace qf
