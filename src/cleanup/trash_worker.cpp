#include "cleanup/trash_worker.h"

#include <dirent.h>
#include <sys/stat.h>

#include <set>
#include <utility>

#include "cleanup/protection.h"
#include "core/scan_context.h"
#include "core/tree_query.h"
#include "platform/thread.h"
#include "settings/node_label.h"
#include "settings/text_lookup.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

using Identity = std::pair<std::uint64_t, std::uint64_t>;

// The identities of the fixed protected folders: "/", every mount point, the home folder,
// every folder above it and its SSH folder, and the system's top folders. A move whose item
// turns out to be one of them, under whatever name, is refused.
std::set<Identity> protected_identities(const std::optional<fs::path>& home, std::span<const fs::path> mounts) {
    std::vector<fs::path> places(mounts.begin(), mounts.end());
    places.emplace_back("/");
    if (home) {
        places.push_back(*home / ".ssh");
        for (fs::path at = *home; at.has_relative_path(); at = at.parent_path()) places.push_back(at);
    }
    if (DIR* root = ::opendir("/")) {
        while (const dirent* d = ::readdir(root)) {
            const std::string name = d->d_name;
            if (name != "." && name != "..") places.push_back(fs::path("/") / name);
        }
        ::closedir(root);
    }
    std::set<Identity> out;
    for (const auto& place : places) {
        if (place.has_relative_path() && place.parent_path() == "/" &&
            !protection_of(place, std::nullopt, {}).has_value())
            continue;  // an ordinary top folder
        struct stat st {};
        if (::stat(place.c_str(), &st) == 0) out.insert({st.st_dev, st.st_ino});
    }
    return out;
}

}  // namespace

std::optional<TrashJobItem> next_trash_job_item(QueueCursor& cursor, const ScanRecord& scan) {
    while (cursor.next < cursor.list.size()) {
        const std::uint32_t node = cursor.list[cursor.next++];
        auto path = node_path(scan.tree->nodes, node);
        if (!path) continue;
        return TrashJobItem{std::move(*path), node_label(scan.tree->nodes, node), node};
    }
    return std::nullopt;
}

std::vector<TrashJobItem> collect_trash_job_items(const ScanRecord& scan) {
    std::vector<TrashJobItem> items;
    QueueCursor cursor{scan.cleanup_queue};
    while (auto item = next_trash_job_item(cursor, scan)) items.push_back(std::move(*item));
    return items;
}

bool root_is_gone(const fs::path& root) {
    const auto identity = dir_identity(root);
    return !identity && identity.error().kind != ErrorKind::PermissionDenied;
}

TrashOutcome run_trash_job(TrashWorkerInput& input) {
    TrashOutcome outcome;
    if (input.before_first_move && !input.items.empty()) {
        if (auto refusal = input.before_first_move()) {
            outcome.refused = std::move(refusal);
            for (const TrashJobItem& item : input.items) outcome.failed.push_back(item.node);
            if (input.done) input.done->store(input.items.size());
            return outcome;
        }
    }
    const auto home = home_dir();
    const auto mounts = current_mount_points();
    const auto fixed = protected_identities(home, mounts);
    // Checked again here, off the UI thread and right before each move: the item as it is
    // now on disk, by its resolved path and by its identity.
    const TrashItemCheck check = [&](const fs::path& canonical, std::uint64_t device,
                                     std::uint64_t inode) -> std::optional<Error> {
        if (const auto reason = protection_of(canonical, home, mounts))
            return make_error(ErrorKind::PermissionDenied, tr(current_language(), protection_key(*reason)));
        if (fixed.contains({device, inode}))
            return make_error(ErrorKind::PermissionDenied, tr(current_language(), "protect.generic"));
        return std::nullopt;
    };

    bool gone = root_is_gone(input.root);
    if (gone) outcome.errors.push_back(tr(current_language(), "trash.disk_gone"));
    bool stopped = false;
    for (std::size_t i = 0; i < input.items.size(); ++i) {
        const TrashJobItem& item = input.items[i];
        if (gone || stopped) {
            outcome.failed.push_back(item.node);
        } else if (auto entry = trash_move(item.path, input.setup, check)) {
            outcome.moved.push_back(MovedItem{item.node, item.path, std::move(*entry)});
        } else {
            outcome.failed.push_back(item.node);
            if (root_is_gone(input.root)) {
                gone = true;
                outcome.errors.push_back(tr(current_language(), "trash.disk_gone"));
            } else {
                outcome.errors.push_back(item.name + ": " + entry.error().text);
            }
        }
        if (input.done) input.done->store(i + 1);
        input.repaint.request();
        if (!stopped && !gone && input.stop && input.stop->load() && i + 1 < input.items.size()) {
            stopped = true;
            outcome.errors.push_back(
                tr_args(current_language(), "trash.stopped", {{"trash", trash_display_name()}}));
        }
    }
    return outcome;
}

void trash_thread_body(TrashWorkerInput input) {
    TrashOutcome outcome = run_trash_job(input);
    input.sender.send(std::move(outcome));
    input.repaint.request();
}

}  // namespace qf
