#include "core/folder_walker.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include <algorithm>
#include <memory>

#include "core/dir_reading.h"

namespace qf {
namespace {

std::uint64_t relative_depth(const ScanContext& context, std::uint64_t depth) {
    return depth > context.base_depth ? depth - context.base_depth : 0;
}

std::uint64_t millis_since_start_plus_one(const ScanContext& context) {
    const auto elapsed = mono_now() - context.started;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    return (ms > 0 ? static_cast<std::uint64_t>(ms) : 0) + 1;
}

ScanEntry empty_folder(std::string name, std::uint8_t category) {
    ScanEntry entry;
    entry.kind = NodeKind::Folder;
    entry.name = std::move(name);
    entry.category = category;
    return entry;
}

}  // namespace

std::string path_key(std::string_view path) {
    std::string key;
    key.reserve(path.size());
    if (!path.empty() && path.front() == '/') key.push_back('/');
    std::size_t pos = 0;
    while (pos < path.size()) {
        while (pos < path.size() && path[pos] == '/') ++pos;
        const std::size_t end = std::min(path.find('/', pos), path.size());
        const std::string_view part = path.substr(pos, end - pos);
        if (!part.empty() && part != ".") {
            if (!key.empty() && key.back() != '/') key.push_back('/');
            key.append(part);
        }
        pos = end;
    }
    if (key.empty() && !path.empty()) return std::string(1, '.');
    return key;
}

std::string join_path(std::string_view base, std::string_view name) {
    std::string joined;
    joined.reserve(base.size() + 1 + name.size());
    joined.append(base);
    if (joined.empty() || joined.back() != '/') joined.push_back('/');
    joined.append(name);
    return joined;
}

bool should_skip_dir(const ScanContext& context, std::string_view path, std::string_view, std::uint64_t depth) {
    if (context.excluded.empty() || depth > context.excluded_max_depth) return false;
    return context.excluded.contains(path_key(path));
}

bool first_sighting(ScanContext& context, const FileId& id) {
    if (!context.dedup_hardlinks || id.file_id == 0 || id.file_id == ~std::uint64_t{0}) return true;
    HardlinkShard& shard = context.hardlink_shards[id.file_id & (HARDLINK_SHARDS - 1)];
    std::lock_guard lock(shard.mutex);
    return shard.seen.insert(id).second;
}

void reset_progress(ScanProgress& progress) {
    progress.disk_gone.store(false);
    {
        std::lock_guard lock(progress.current_folder_mutex);
        progress.current_folder.clear();
    }
    std::vector<LiveFolder> dropped;
    {
        std::lock_guard lock(progress.live_folders_mutex);
        dropped.swap(progress.live_folders);
    }
}

bool probe_after_error(ScanContext& context) {
    const std::uint64_t now = millis_since_start_plus_one(context);
    const std::uint64_t last = context.last_probe_ms.load(std::memory_order_relaxed);
    const auto gap = static_cast<std::uint64_t>(PROBE_MIN_GAP.count());
    if (last != 0 && (now > last ? now - last : 0) < gap) return false;
    context.last_probe_ms.store(now, std::memory_order_relaxed);
    return probe_folder_with_timeout(context);
}

void keep_largest_files(std::vector<ScanEntry>& files) {
    if (files.size() <= MAX_FILES_PER_FOLDER) return;
    const auto cut = files.begin() + MAX_FILES_PER_FOLDER;
    std::nth_element(files.begin(), cut - 1, files.end(),
                     [](const ScanEntry& a, const ScanEntry& b) { return a.size > b.size; });
    ScanEntry lump;
    lump.kind = NodeKind::Lump;
    lump.name = std::string(LUMP_NAME);
    for (auto it = cut; it != files.end(); ++it) {
        ++lump.lump_count;
        lump.size += it->size;
        lump.mtime = std::max(lump.mtime, it->mtime);
    }
    files.erase(cut, files.end());
    files.push_back(std::move(lump));
}

std::vector<ScanEntry> collect_child_scans(std::vector<PendingFolder>& pending, std::uint64_t depth,
                                           ScanContext& context, std::atomic<std::uint64_t>* live,
                                           const std::vector<std::atomic<std::uint64_t>*>& lives) {
    std::vector<ScanEntry> results(pending.size());
    const auto scan_one = [&](std::size_t i) {
        PendingFolder folder = std::move(pending[i]);
        std::string name = folder.name;
        results[i] = scan_dir_recursive(folder.path, std::move(name), depth, context, lives.empty() ? live : lives[i],
                                        std::move(folder.parent));
    };
    if (pending.size() == 1) {
        scan_one(0);
    } else if (pending.size() > 1) {
        tbb::parallel_for(
            tbb::blocked_range<std::size_t>(0, pending.size(), 1),
            [&](const tbb::blocked_range<std::size_t>& range) {
                for (std::size_t i = range.begin(); i != range.end(); ++i) scan_one(i);
            },
            tbb::simple_partitioner());
    }
    return results;
}

ScanEntry scan_dir_recursive(const std::string& path, std::string name, std::uint64_t depth, ScanContext& context,
                             std::atomic<std::uint64_t>* live, SharedDir parent) {
    ScanProgress& progress = *context.progress;
    if (progress.cancel.load() || progress.disk_gone.load())
        return empty_folder(std::move(name), progress.disk_gone.load() ? UNREADABLE_MARK : 0);
    progress.folders.fetch_add(1, std::memory_order_relaxed);

    const bool is_root = depth <= context.base_depth;
    if (relative_depth(context, depth) == 1) {
        std::lock_guard lock(progress.current_folder_mutex);
        progress.current_folder = name;
    }

    std::vector<ScanEntry> files;
    std::vector<PendingFolder> pending;
    std::uint64_t bytes = 0;
    DirLocation where = parent ? DirLocation{std::move(parent), name} : DirLocation{nullptr, path};
    const auto read = read_dir_entries(std::move(where), path, depth + 1, context, files, pending, bytes);

    ScanEntry entry = empty_folder(std::move(name), 0);
    if (!read) {
        progress.unreadable.fetch_add(1, std::memory_order_relaxed);
        entry.category = UNREADABLE_MARK;
        if (!progress.disk_gone.load() && read.error().kind != ErrorKind::PermissionDenied && !progress.cancel.load())
            probe_after_error(context);
        if (files.empty() && pending.empty()) return entry;
    }

    progress.files.fetch_add(files.size(), std::memory_order_relaxed);
    progress.bytes.fetch_add(bytes, std::memory_order_relaxed);
    if (live) live->fetch_add(bytes, std::memory_order_relaxed);
    keep_largest_files(files);

    std::vector<ScanEntry> folders;
    if (!is_root) {
        folders = collect_child_scans(pending, depth + 1, context, live, {});
    } else {
        std::vector<LiveFolder> rows;
        std::vector<std::atomic<std::uint64_t>*> lives;
        rows.reserve(pending.size());
        lives.reserve(pending.size());
        for (const PendingFolder& folder : pending) {
            LiveFolder row;
            row.name = folder.name;
            lives.push_back(row.bytes.get());
            rows.push_back(std::move(row));
        }
        {
            std::lock_guard lock(progress.live_folders_mutex);
            progress.live_folders = rows;
        }
        // `rows` keeps this walk's reference to each counter until the sub-folders are done.
        folders = collect_child_scans(pending, depth + 1, context, nullptr, lives);
    }
    pending.clear();

    entry.children = std::move(files);
    entry.children.reserve(entry.children.size() + folders.size());
    for (ScanEntry& folder : folders) entry.children.push_back(std::move(folder));
    entry.children.shrink_to_fit();
    sort_children(entry.children);
    for (const ScanEntry& child : entry.children) entry.size += child.size;
    return entry;
}

}  // namespace qf
