#include "core/root_scan.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "core/category.h"
#include "core/folder_walker.h"
#include "core/name_store.h"
#include "core/path_compare.h"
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

// A root that exists and does not lead to a folder is measured as that one file, as du
// does (a symbolic link as itself); none for a folder or a path that cannot be examined.
std::optional<ScanEntry> file_root(const std::filesystem::path& root, ScanProgress& progress) {
    struct stat st {};
    if (::stat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return std::nullopt;
    if (::lstat(root.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
    const std::uint64_t size = file_standard_info(root.c_str(), static_cast<std::uint64_t>(st.st_size), 0);
    progress.files.fetch_add(1);
    progress.bytes.fetch_add(size);
    return category_of(root_entry_name(root), size, clamp_unix_time(st.st_mtime));
}

// One root walked into its entry with its own context: the per-root progress reset, the walk,
// and one probe when this root met folders it could not read. True in `disconnected` when the
// disk was gone after it.
ScanEntry walk_root(const ScanTarget& target, ScanProgress& progress, const std::vector<MountEntry>* mount_table,
                    const std::shared_ptr<NameStore>& names, bool& disconnected) {
    const std::uint64_t unreadable_before = progress.unreadable.load();
    reset_progress(progress);
    if (auto file = file_root(target.root, progress)) {
        disconnected = false;
        return std::move(*file);
    }
    auto context = root_exclusions(target.root, progress, mount_table);
    context->names = names;
    ScanEntry root = scan_dir_recursive(target.root.native(), root_entry_name(target.root), context->base_depth,
                                        *context, nullptr);
    if (!progress.disk_gone.load() && !progress.cancel.load() && progress.unreadable.load() > unreadable_before)
        probe_folder_with_timeout(*context);
    disconnected = progress.disk_gone.load();
    return root;
}

ScanTree finish_tree(ScanEntry root, std::shared_ptr<NameStore> names, const ScanProgress& progress,
                     std::uint64_t counted_before, std::uint64_t unreadable_before, MonoTime start,
                     bool disconnected) {
    const std::uint64_t counted = progress.files.load() + progress.folders.load() - counted_before;
    // Every counted entry at most once, and a few the count leaves out (the root, a lump, the
    // space node): the list is never moved to a larger one while it fills.
    ScanTree tree = build_tree(std::move(root), counted + 16);
    tree.name_store = std::move(names);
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
    auto names = std::make_shared<NameStore>();
    ScanEntry root = walk_root(target, progress, mount_table, names, disconnected);

    if (!disconnected && !progress.cancel.load() && target.expected_bytes) {
        const std::uint64_t expected = *target.expected_bytes;
        if (expected > root.size) {
            ScanEntry space;
            space.kind = NodeKind::Space;
            space.name = std::string(SPACE_NODE_NAME);
            space.size = expected - root.size;
            root.children.push_back(std::move(space));
        }
        root.size = children_size(root);
    }
    return finish_tree(std::move(root), std::move(names), progress, counted_before, unreadable_before, start,
                       disconnected);
}

ScanTree scan_paths(const std::vector<ScanTarget>& targets, ScanProgress& progress,
                    const std::vector<MountEntry>* mount_table) {
    if (targets.size() == 1) return scan_target(targets.front(), progress, mount_table);
    const MonoTime start = mono_now();
    const std::uint64_t counted_before = progress.files.load() + progress.folders.load();
    const std::uint64_t unreadable_before = progress.unreadable.load();
    std::vector<ScanEntry> locations;
    locations.reserve(targets.size());
    bool disconnected = false;
    auto names = std::make_shared<NameStore>();
    for (const ScanTarget& target : targets) {
        bool gone = false;
        locations.push_back(walk_root(target, progress, mount_table, names, gone));
        disconnected = disconnected || gone;
    }
    ScanEntry root = make_folder_entry(locations_name(targets.size()), std::move(locations));
    root.kind = NodeKind::Locations;
    return finish_tree(std::move(root), std::move(names), progress, counted_before, unreadable_before, start,
                       disconnected);
}

}  // namespace qf
