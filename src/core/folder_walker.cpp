#include "core/folder_walker.h"

#include <tbb/task_group.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <thread>
#include <utility>

#include "core/dir_reading.h"
#include "core/name_store.h"
#include "platform/open_file_limit.h"
#include "platform/resident_pages.h"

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

namespace {

// One folder of a running walk. It lives from the moment its parent listed it until its last
// sub-folder has finished, then hands its record to its parent's slot and goes away. A folder
// owns its sub-folders still in the walk, so a walk that ends early (an exception out of a
// task) frees them all with the root.
struct WalkFolder {
    WalkFolder() = default;
    WalkFolder(const WalkFolder&) = delete;
    WalkFolder& operator=(const WalkFolder&) = delete;
    ~WalkFolder();

    WalkFolder* parent = nullptr;
    std::size_t slot = 0;  // where the finished record goes in the parent's run
    WalkRecord record;     // named at once; its size and run come when it is finished
    WalkRun* run = nullptr;  // files first, then one slot per sub-folder
    std::size_t files_count = 0;
    std::string path;      // only while the skip rule can still apply below (see add_pending)
    std::uint64_t depth = 0;
    std::atomic<std::uint64_t>* live = nullptr;
    std::atomic<std::size_t> waiting{0};   // sub-folders not finished
    std::atomic<std::size_t> unopened{0};  // sub-folders not yet opened from this folder
    std::mutex dir_mutex;
    SharedDir dir;        // open for the sub-folders while it is kept (see DirCache)
    bool kept = false;    // listed in the walk's DirCache (guarded by its mutex)
    std::vector<LiveFolder> live_rows;  // root only: this walk's reference to each counter
    std::optional<FolderKey> key;        // what a reopening by name must find again
    std::vector<std::unique_ptr<WalkFolder>> subfolders;  // by slot; emptied as each finishes
};

// Sub-folders of sub-folders go through a work list: a chain of any depth takes no call per level.
WalkFolder::~WalkFolder() {
    std::vector<std::unique_ptr<WalkFolder>> work = std::move(subfolders);
    while (!work.empty()) {
        std::unique_ptr<WalkFolder> folder = std::move(work.back());
        work.pop_back();
        if (!folder) continue;
        for (auto& sub : folder->subfolders) work.push_back(std::move(sub));
    }
}

// The folders a walk keeps open for sub-folders still waiting in the pool, at most `budget`
// of them. When it is full the shallowest one is closed for a deeper one: the walk goes
// depth first, so the deep folders are the ones asked next, and a closed folder is reopened
// from its nearest open ancestor (the root stays open for the whole walk), one name at a
// time. Slower than keeping everything open, but never wrong and never out of descriptors.
struct DirCache {
    std::mutex mutex;
    std::set<std::pair<std::uint64_t, WalkFolder*>> kept;  // by depth
    std::optional<std::size_t> budget;  // worked out when the first folder is to be kept
};

// What every folder task of one walk shares.
struct Walk {
    Walk(ScanContext& c, PackedName lump) : context(c), lump_name(lump) {}
    ScanContext& context;
    PackedName lump_name;
    tbb::task_group group;
    std::atomic<bool> spawned{false};  // the pool is only waited for (and started) when used
    DirCache cache;
};

// Descriptors the walk may keep open: what the process has left, less what every pool thread
// holds at once while it reads (the folder, a listing's copy, a reopening, the folder handed to
// its first sub-folder) and a reserve for the rest of the program.
std::size_t descriptor_budget() {
    constexpr std::size_t PER_THREAD = 4, RESERVE = 16, MOST = 4096;
    const std::size_t spare = spare_file_descriptors();
    const std::size_t threads = std::max<std::size_t>(std::thread::hardware_concurrency(), 1) + 2;
    const std::size_t held = threads * PER_THREAD + RESERVE;
    return spare > held ? std::min(spare - held, MOST) : 0;
}

void drop_dir(WalkFolder& folder, SharedDir& into) {
    std::lock_guard lock(folder.dir_mutex);
    into.swap(folder.dir);
}

// Keeps `dir` open as `folder`'s while some of its sub-folders are still to be opened.
void keep_dir(DirCache& cache, WalkFolder& folder, SharedDir dir) {
    SharedDir closed;
    std::lock_guard lock(cache.mutex);
    if (folder.kept || folder.unopened.load(std::memory_order_acquire) == 0) return;
    // Counting the free descriptors takes a listing of them: a walk that never keeps a folder
    // open (an empty or flat folder) does without.
    if (!cache.budget) cache.budget = descriptor_budget();
    if (cache.kept.size() >= *cache.budget) {
        if (cache.kept.empty() || cache.kept.begin()->first >= folder.depth) return;
        WalkFolder* shallowest = cache.kept.begin()->second;
        cache.kept.erase(cache.kept.begin());
        shallowest->kept = false;
        drop_dir(*shallowest, closed);
    }
    cache.kept.emplace(folder.depth, &folder);
    folder.kept = true;
    std::lock_guard dir_lock(folder.dir_mutex);
    folder.dir = std::move(dir);
}

// Every sub-folder of `folder` is open: its descriptor is not needed any more.
void release_dir(DirCache& cache, WalkFolder& folder) {
    SharedDir closed;
    std::lock_guard lock(cache.mutex);
    if (folder.kept) {
        cache.kept.erase({folder.depth, &folder});
        folder.kept = false;
    }
    drop_dir(folder, closed);
}

// The open parent of `folder`: kept open, or reopened from the nearest open ancestor. The
// folders reopened on the way are kept again where sub-folders of theirs still wait.
Result<SharedDir> parent_dir(Walk& walk, WalkFolder& folder) {
    std::vector<WalkFolder*> way;
    SharedDir anchor;
    for (WalkFolder* at = folder.parent; at; at = at->parent) {
        {
            std::lock_guard lock(at->dir_mutex);
            anchor = at->dir;
        }
        if (anchor) break;
        way.push_back(at);
    }
    // Nothing on the way is open: only a reader that lists without opening (a network
    // reader's stand-in) gets here, and it is given the bare name as before.
    if (!anchor) return SharedDir{};
    for (auto it = way.rbegin(); it != way.rend(); ++it) {
        auto next = open_handle(DirLocation{anchor, std::string(packed_view((*it)->record.name))}, false);
        if (!next) return std::unexpected(std::move(next.error()));
        // The name may lead elsewhere by now (renamed, or replaced by another folder): what was
        // listed under it is not what would be read, so the folder counts as unreadable.
        const auto key = folder_key(**next);
        if (!key || key != (*it)->key)
            return std::unexpected(make_error(ErrorKind::Other, "the folder was replaced while it was scanned"));
        anchor = std::move(*next);
        keep_dir(walk.cache, **it, anchor);
    }
    return anchor;
}

// The full path of `folder`, spelled from the names on the way up; only network reads ask.
std::string spelled_path(const WalkFolder& folder) {
    std::vector<std::string_view> names;
    const WalkFolder* at = &folder;
    for (; at->parent; at = at->parent) names.push_back(packed_view(at->record.name));
    std::string path = at->path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) path = join_path(path, *it);
    return path;
}

// `folder` is complete: its record goes into its parent's slot, and every ancestor whose last
// sub-folder that was finishes the same way, one after the other.
void finish(WalkFolder* folder, RecordStore& store) {
    for (;;) {
        if (!folder->run) {  // never listed (cancelled, or nothing could be read): no children
            const AddedRun added = add_run(store, 0);
            folder->record.mtime = added.index;
            folder->run = added.run;
        }
        // The files came in sorted: only the sub-folders are sorted here, then merged in.
        WalkRecord* const begin = folder->run->records;
        WalkRecord* const end = begin + folder->run->count;
        WalkRecord* const folders = begin + std::min<std::size_t>(folder->files_count, folder->run->count);
        std::sort(folders, end, record_order);
        if (folders != begin && folders != end) std::inplace_merge(begin, folders, end, record_order);
        std::uint64_t size = 0;
        for (const WalkRecord* at = begin; at != end; ++at) size += at->size;
        folder->record.size = size;
        WalkFolder* parent = folder->parent;
        if (!parent) return;  // the root's record is taken by walk_folder
        parent->run->records[parent->files_count + folder->slot] = folder->record;
        parent->subfolders[folder->slot].reset();
        if (parent->waiting.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        folder = parent;
    }
}

void walk_from(WalkFolder* folder, Walk& walk);

// A thread's heap grows a page at a time: one call to extend its mapping and one fault when
// the page is first written, both costly here. Before the sub-folders need it, a block is
// taken from the heap, mapped in with one call and handed back: it stays on top of this
// thread's heap (a free top that small is not given back), where the next folders are cut from.
void heap_ahead(std::size_t bytes) {
    constexpr std::size_t AHEAD = 32 * 1024;  // under the size the heap hands to separate mappings
    thread_local std::size_t left = 0;
    if (bytes <= left) {
        left -= bytes;
        return;
    }
    if (void* block = std::malloc(AHEAD)) {
        populate_pages(block, AHEAD);
        std::free(block);
    }
    left = bytes < AHEAD ? AHEAD - bytes : 0;
}

// The next folder a thread walks, with its parent when that is still open in the thread's hand.
struct NextFolder {
    WalkFolder* folder = nullptr;
    SharedDir parent;
};

// Reads `folder`, hands all but its first sub-folder to the pool and returns the first (to be
// walked next on this thread), or finishes the folder and returns nothing.
NextFolder visit(WalkFolder* folder, SharedDir from_parent, Walk& walk) {
    ScanContext& context = walk.context;
    ScanProgress& progress = *context.progress;
    RecordStore& store = *context.records;
    const auto opened_from_parent = [&] {
        if (folder->parent && folder->parent->unopened.fetch_sub(1, std::memory_order_acq_rel) == 1)
            release_dir(walk.cache, *folder->parent);
    };
    if (progress.cancel.load() || progress.disk_gone.load()) {
        folder->record.category = progress.disk_gone.load() ? UNREADABLE_MARK : 0;
        opened_from_parent();
        finish(folder, store);
        return {};
    }
    progress.folders.fetch_add(1, std::memory_order_relaxed);
    if (relative_depth(context, folder->depth) == 1) {
        std::lock_guard lock(progress.current_folder_mutex);
        progress.current_folder = std::string(packed_view(folder->record.name));
    }

    // The listing goes into this thread's scratch list, which keeps its room from folder to
    // folder; the folder's run is then cut once at its final length.
    thread_local std::vector<WalkRecord> scratch;
    std::vector<WalkRecord>& files = scratch;
    files.clear();
    std::vector<PendingFolder> pending;
    std::uint64_t bytes = 0;
    SharedDir opened;
    Result<void> read;
    const std::string path = context.network_slice && folder->parent ? spelled_path(*folder) : folder->path;
    if (!folder->parent) {
        read = read_dir_entries(DirLocation{nullptr, folder->path}, path, folder->depth + 1, context, files, pending,
                                bytes, &opened);
    } else if (from_parent) {
        read = read_dir_entries(DirLocation{std::move(from_parent), std::string(packed_view(folder->record.name))},
                                path, folder->depth + 1, context, files, pending, bytes, &opened);
    } else if (auto from = parent_dir(walk, *folder)) {
        read = read_dir_entries(DirLocation{std::move(*from), std::string(packed_view(folder->record.name))}, path,
                                folder->depth + 1, context, files, pending, bytes, &opened);
    } else {
        read = std::unexpected(std::move(from.error()));
    }
    opened_from_parent();

    if (!read) {
        progress.unreadable.fetch_add(1, std::memory_order_relaxed);
        folder->record.category = UNREADABLE_MARK;
        if (!progress.disk_gone.load() && read.error().kind != ErrorKind::PermissionDenied && !progress.cancel.load())
            probe_after_error(context);
        if (files.empty() && pending.empty()) {
            finish(folder, store);
            return {};
        }
    }

    progress.files.fetch_add(files.size(), std::memory_order_relaxed);
    progress.bytes.fetch_add(bytes, std::memory_order_relaxed);
    if (folder->live) folder->live->fetch_add(bytes, std::memory_order_relaxed);
    fold_smaller_records(store, files, MAX_FILES_PER_FOLDER, walk.lump_name);
    // Sorted here, where the list is warm; the sub-folders are merged in at the end.
    std::sort(files.begin(), files.end(), record_order);

    const std::size_t count = pending.size();
    folder->files_count = files.size();
    heap_ahead(count * sizeof(WalkFolder));
    const AddedRun added = add_run(store, static_cast<std::uint32_t>(files.size() + count));
    folder->record.mtime = added.index;
    folder->run = added.run;
    std::copy(files.begin(), files.end(), added.run->records);
    files.clear();
    // A huge folder's room is not kept for the rest of the thread's life.
    constexpr std::size_t SCRATCH_KEPT = 4096;
    if (files.capacity() > SCRATCH_KEPT) std::vector<WalkRecord>().swap(files);
    if (count == 0) {
        finish(folder, store);
        return {};
    }

    // The root keeps its descriptor for the whole walk: every reopening starts from it. The
    // first sub-folder is opened next on this thread from `opened` in hand; the others find
    // this folder kept open while the budget allows.
    folder->unopened.store(folder->parent ? count : count + 1, std::memory_order_release);
    folder->waiting.store(count, std::memory_order_release);
    if (!folder->parent) {
        std::lock_guard lock(folder->dir_mutex);
        folder->dir = opened;
    } else {
        if (opened) folder->key = folder_key(*opened);
        if (count > 1) keep_dir(walk.cache, *folder, opened);
    }

    const bool is_root = folder->depth <= context.base_depth;
    NameCursor& cursor = name_cursor(*context.names);
    std::vector<WalkFolder*> children(count);
    folder->subfolders.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        WalkFolder* child = folder->subfolders.emplace_back(std::make_unique<WalkFolder>()).get();
        child->parent = folder;
        child->slot = i;
        child->record.kind = NodeKind::Folder;
        child->record.name = pack_name(*context.names, cursor, pending[i].name);
        child->path = std::move(pending[i].path);
        child->depth = folder->depth + 1;
        child->live = folder->live;
        if (is_root) {
            LiveFolder row;
            row.name = std::move(pending[i].name);
            child->live = row.bytes.get();
            folder->live_rows.push_back(std::move(row));
        }
        children[i] = child;
    }
    pending = {};
    // The parent's path is only needed by its children's skip checks, done in its listing.
    if (folder->parent) std::string().swap(folder->path);
    if (is_root) {
        std::lock_guard lock(progress.live_folders_mutex);
        progress.live_folders = folder->live_rows;
    }
    for (std::size_t i = count; i-- > 1;) {
        WalkFolder* child = children[i];
        walk.spawned.store(true, std::memory_order_relaxed);
        walk.group.run([child, &walk] { walk_from(child, walk); });
    }
    return {children[0], std::move(opened)};
}

void walk_from(WalkFolder* folder, Walk& walk) {
    NextFolder next{folder, nullptr};
    while (next.folder) next = visit(next.folder, std::move(next.parent), walk);
}

}  // namespace

WalkRecord walk_folder(const std::string& path, std::string_view name, std::uint64_t depth, ScanContext& context,
                       std::atomic<std::uint64_t>* live) {
    NameCursor& cursor = name_cursor(*context.names);
    // The root outlives the walk: an exception that ends the walk early waits (in the task
    // group's end) for the folder tasks still running before the root frees their folders.
    WalkFolder root;
    Walk walk(context, pack_name(*context.names, cursor, LUMP_NAME));
    root.record.kind = NodeKind::Folder;
    root.record.name = pack_name(*context.names, cursor, name);
    root.path = path;
    root.depth = depth;
    root.live = live;
    // The root is walked on this thread, and its first sub-folder below it, and so on; the
    // pool only joins in when some folder has several sub-folders.
    walk_from(&root, walk);
    if (walk.spawned.load(std::memory_order_relaxed)) walk.group.wait();
    release_dir(walk.cache, root);
    return root.record;
}

ScanEntry scan_dir_recursive(const std::string& path, std::string_view name, std::uint64_t depth, ScanContext& context,
                             std::atomic<std::uint64_t>* live) {
    if (!context.names) context.names = std::make_shared<NameStore>();
    if (!context.records) context.records = std::make_shared<RecordStore>();
    const WalkRecord root = walk_folder(path, name, depth, context, live);
    return records_to_entry(*context.records, root);
}

}  // namespace qf
