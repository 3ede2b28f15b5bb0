#include "core/root_scan.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <span>

#include "core/category.h"
#include "core/folder_walker.h"
#include "core/name_store.h"
#include "core/path_compare.h"
#include "core/walk_records.h"
#include "platform/dir_reader.h"

namespace qf {
namespace {

// True when `prefix` is `path` or one of its ancestors, component by component.
bool starts_with_components(const std::vector<std::string>& path, const std::vector<std::string>& prefix) {
    return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

}  // namespace

std::string root_entry_name(const std::filesystem::path& root) { return root.native(); }

double seconds_since(MonoTime start) {
    const auto elapsed = mono_now() - start;
    if (elapsed.count() <= 0) return 0.0;
    return std::chrono::duration<double>(elapsed).count();
}

std::unique_ptr<ScanContext> root_exclusions(const std::filesystem::path& root, ScanProgress& progress,
                                             const std::vector<MountEntry>* mount_table) {
    auto context = std::make_unique<ScanContext>();
    context->progress = &progress;
    const std::string root_key = path_key(root.native());
    const std::uint64_t base_depth = path_depth(root);

    // Which volumes lie below the root is decided for the folder the root leads to (through
    // symbolic links), since mount points are real paths; an excluded folder is stored as the
    // walk will spell it: the root as given, then the rest.
    std::error_code ec;
    std::filesystem::path resolved = std::filesystem::canonical(root, ec);
    if (ec) resolved = std::filesystem::absolute(root, ec).lexically_normal();
    const std::string absolute_key = path_key(ec ? root.native() : resolved.native());
    const auto root_parts = path_parts(absolute_key);
    const auto exclude = [&](const std::vector<std::string>& parts) {
        std::string spelled = root_key;
        for (std::size_t i = root_parts.size(); i < parts.size(); ++i) spelled = join_path(spelled, parts[i]);
        context->excluded.insert(path_key(spelled));
        // Depths as the walk counts them: the root's, plus one per level below it.
        const std::uint64_t depth = base_depth + (parts.size() - root_parts.size());
        context->excluded_max_depth = std::max(context->excluded_max_depth, depth);
    };
    if (absolute_key == "/") {
        for (std::string_view pseudo : PSEUDO_FS_PATHS) exclude(path_parts(pseudo));
    }

    std::vector<MountEntry> live_table;
    if (!mount_table) {
        if (auto table = read_mount_table()) live_table = std::move(*table);
        mount_table = &live_table;
    }
    const MountEntry* containing = nullptr;
    std::size_t containing_depth = 0;
    for (const MountEntry& mount : *mount_table) {
        const auto mount_parts = path_parts(mount.mount_point);
        if (starts_with_components(root_parts, mount_parts)) {
            if (!containing || mount_parts.size() >= containing_depth) {
                containing = &mount;
                containing_depth = mount_parts.size();
            }
        } else if (starts_with_components(mount_parts, root_parts)) {
            exclude(mount_parts);
            std::string relative;
            for (std::size_t i = root_parts.size(); i < mount_parts.size(); ++i)
                relative = relative.empty() ? mount_parts[i] : join_path(relative, mount_parts[i]);
            context->skipped_mounts.push_back(std::move(relative));
        }
    }

    bool network = containing && is_network_fs_name(containing->fs_type);
    if (!network) network = is_network_path_by_magic(root);
    if (network) context->network_slice = NETWORK_READ_SLICE;

    if (auto dir = open_handle(DirLocation{nullptr, root.native()}, true)) {
        struct stat st {};
        if (::fstat((*dir)->fd, &st) == 0) {
            context->volume_serial = static_cast<std::uint64_t>(st.st_dev);
            // Every Linux file system has stable inode numbers and link counts.
            context->dedup_hardlinks = true;
        }
    }
    context->root = root;
    context->base_depth = base_depth;
    if (auto identity = dir_identity(root)) context->root_identity = *identity;
    context->started = mono_now();
    context->probe_timeout = PROBE_TIMEOUT;
    context->last_probe_ms.store(0);
    return context;
}

namespace {

// The scan's two stores: the names and the records the walk keeps.
struct ScanStores {
    std::shared_ptr<NameStore> names = std::make_shared<NameStore>();
    std::shared_ptr<RecordStore> records = std::make_shared<RecordStore>();
};

// A root that exists and does not lead to a folder is measured as that one file, as du
// does (a symbolic link as itself); none for a folder or a path that cannot be examined.
std::optional<WalkRecord> file_root(const std::filesystem::path& root, ScanProgress& progress, NameStore& names) {
    struct stat st {};
    if (::stat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return std::nullopt;
    if (::lstat(root.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
    const std::uint64_t size = file_standard_info(root.c_str(), static_cast<std::uint64_t>(st.st_size), 0);
    progress.files.fetch_add(1);
    progress.bytes.fetch_add(size);
    const std::string name = root_entry_name(root);
    WalkRecord record;
    record.name = pack_name(names, name_cursor(names), name);
    record.size = size;
    record.mtime = clamp_unix_time(st.st_mtime);
    record.kind = NodeKind::File;
    record.category = static_cast<std::uint8_t>(category_of_name(name));
    return record;
}

// One root walked into its record with its own context: the per-root progress reset, the walk,
// and one probe when this root met folders it could not read. True in `disconnected` when the
// disk was gone after it.
WalkRecord walk_root(const ScanTarget& target, ScanProgress& progress, const std::vector<MountEntry>* mount_table,
                     const ScanStores& stores, bool& disconnected, ScanRootFacts& facts) {
    const std::uint64_t unreadable_before = progress.unreadable.load();
    reset_progress(progress);
    if (auto file = file_root(target.root, progress, *stores.names)) {
        disconnected = false;
        return *file;
    }
    auto context = root_exclusions(target.root, progress, mount_table);
    context->names = stores.names;
    context->records = stores.records;
    if (context->root_identity) {
        facts.known = true;
        facts.device = context->root_identity->volume_serial;
        facts.inode = context->root_identity->file_index;
    }
    facts.skipped_mounts = context->skipped_mounts;
    const WalkRecord root =
        walk_folder(target.root.native(), root_entry_name(target.root), context->base_depth, *context, nullptr);
    if (!progress.disk_gone.load() && !progress.cancel.load() && progress.unreadable.load() > unreadable_before)
        probe_folder_with_timeout(*context);
    disconnected = progress.disk_gone.load();
    return root;
}

// A folder record over `children` (sorted here), its size their sum.
WalkRecord folder_over(RecordStore& records, WalkRecord folder, std::span<const WalkRecord> children) {
    const AddedRun added = add_run(records, static_cast<std::uint32_t>(children.size()));
    std::copy(children.begin(), children.end(), added.run->records);
    std::sort(added.run->records, added.run->records + children.size(), record_order);
    folder.mtime = added.index;
    folder.size = 0;
    for (const WalkRecord& child : children) folder.size += child.size;
    return folder;
}

ScanTree finish_tree(const WalkRecord& root, ScanStores stores, const ScanProgress& progress,
                     std::uint64_t counted_before, std::uint64_t unreadable_before, MonoTime start,
                     bool disconnected) {
    const std::uint64_t counted = progress.files.load() + progress.folders.load() - counted_before;
    // Every counted entry at most once, and a few the count leaves out (the root, a lump, the
    // space node): the list is never moved to a larger one while it fills.
    ScanTree tree = build_tree(*stores.records, root, counted + 16);
    release_short_names(*stores.names);
    tree.name_store = std::move(stores.names);
    tree.unreadable = progress.unreadable.load() - unreadable_before;
    tree.secs = seconds_since(start);
    tree.disconnected = disconnected;
    return tree;
}

}  // namespace

ScanTree scan_target(const ScanTarget& target, ScanProgress& progress, const std::vector<MountEntry>* mount_table) {
    const MonoTime start = mono_now();
    const std::uint64_t counted_before = progress.files.load() + progress.folders.load();
    const std::uint64_t unreadable_before = progress.unreadable.load();
    bool disconnected = false;
    ScanStores stores;
    ScanRootFacts facts;
    WalkRecord root = walk_root(target, progress, mount_table, stores, disconnected, facts);

    if (!disconnected && !progress.cancel.load() && target.expected_bytes && is_container(root.kind)) {
        const std::uint64_t expected = *target.expected_bytes;
        if (expected > root.size) {
            WalkRecord space;
            space.kind = NodeKind::Space;
            space.name = pack_name(*stores.names, name_cursor(*stores.names), SPACE_NODE_NAME);
            space.size = expected - root.size;
            // The root's run again with the space node among its children.
            const WalkRun& old = stores.records->runs[root.mtime];
            std::vector<WalkRecord> children(old.records, old.records + old.count);
            children.push_back(space);
            root = folder_over(*stores.records, root, children);
        }
    }
    ScanTree tree = finish_tree(root, std::move(stores), progress, counted_before, unreadable_before, start, disconnected);
    tree.root_facts = std::move(facts);
    return tree;
}

ScanTree scan_paths(const std::vector<ScanTarget>& targets, ScanProgress& progress,
                    const std::vector<MountEntry>* mount_table) {
    if (targets.size() == 1) return scan_target(targets.front(), progress, mount_table);
    const MonoTime start = mono_now();
    const std::uint64_t counted_before = progress.files.load() + progress.folders.load();
    const std::uint64_t unreadable_before = progress.unreadable.load();
    std::vector<WalkRecord> locations;
    locations.reserve(targets.size());
    bool disconnected = false;
    ScanStores stores;
    for (const ScanTarget& target : targets) {
        bool gone = false;
        // Several locations have no one root: nothing of them is cleaned up from this tree.
        ScanRootFacts facts;
        locations.push_back(walk_root(target, progress, mount_table, stores, gone, facts));
        disconnected = disconnected || gone;
    }
    WalkRecord root;
    root.kind = NodeKind::Locations;
    root.name = pack_name(*stores.names, name_cursor(*stores.names), locations_name(targets.size()));
    root = folder_over(*stores.records, root, locations);
    return finish_tree(root, std::move(stores), progress, counted_before, unreadable_before, start, disconnected);
}

}  // namespace qf
