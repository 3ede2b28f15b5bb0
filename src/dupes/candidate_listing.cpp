/*
 * Walks the scanned tree with an explicit stack and turns its file nodes into a list of paths for
 * the duplicate search. For each folder it builds the path once, pushes the sub-folders worth
 * entering and lists the files that are empty or reach the threshold. While doing so it gathers
 * the file names and the smallest file size seen. After the children, those two facts decide
 * whether a folder with a lump is also listed on disk, and which names there are new.
 */
#include "dupes/candidate_listing.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <unordered_set>

#include "core/tree_query.h"
#include "platform/folder_names.h"

namespace qf {

namespace {

constexpr std::array<std::string_view, 22> SKIPPED_FOLDER_NAMES = {
    ".git",  ".hg",     ".svn",  "node_modules",  ".npm",        ".pnpm-store", ".yarn",  ".gradle",
    ".m2",   ".cargo",  ".rustup", ".venv",       "venv",        "site-packages", "__pycache__", ".tox",
    "Pods",  "DerivedData", "WinSxS", "$Recycle.Bin", ".Trash",  ".Trashes",
};

constexpr std::array<std::string_view, 8> PACKAGE_EXTENSIONS = {
    ".app", ".appex", ".framework", ".bundle", ".kext", ".plugin", ".photoslibrary", ".xcarchive",
};

// Only A to Z change, whatever the locale, so the bytes of a multi-byte UTF-8 name pass through
// untouched.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool ascii_equal_folded(std::string_view a, std::string_view b) {
    // The lengths must be compared first, because this form of std::equal reads as many bytes from
    // `b` as `a` has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ascii_lower(x) == ascii_lower(y);
           });
}

// An index past the end counts as not removed, so an empty span means nothing was removed.
bool removed_at(std::span<const std::uint8_t> removed, std::uint32_t index) {
    return index < removed.size() && removed[index] != 0;
}

struct FolderScan {
    // Views into the tree's node names, so the set must not outlive the tree.
    std::unordered_set<std::string_view> file_names;
    std::uint64_t smallest = std::numeric_limits<std::uint64_t>::max();
    bool has_lump = false;
};

// Adds the files of a lumped folder that have no node of their own. False when the listing failed.
// Folders and symbolic links are passed over by the type the listing gives; anything else
// goes on to the stat stage, which reads each file's metadata anyway.
bool list_lumped_folder(const std::filesystem::path& folder, const FolderScan& scan, std::vector<DupeListEntry>& out) {
    auto listing = folder_names(folder.native());
    if (!listing) return false;
    for (FolderName& entry : *listing) {
        if (entry.type != NamedType::Other) continue;
        // A name with a node was already decided from the tree; adding it here would list it twice
        // or bring back a removed file.
        if (scan.file_names.contains(entry.name)) continue;
        std::string path = folder.native();
        if (path.empty() || path.back() != '/') path += '/';
        out.push_back(DupeListEntry{std::move(path) + entry.name, 1});
    }
    return true;
}

}  // namespace

// With min_size 4096 the result is 1024; with 3 the division gives 0, which is raised to 1.
std::uint64_t tree_threshold(std::uint64_t min_size) { return std::max<std::uint64_t>(min_size / 4, 1); }

bool is_skipped_folder_name(std::string_view name) {
    for (std::string_view skipped : SKIPPED_FOLDER_NAMES)
        if (ascii_equal_folded(name, skipped)) return true;
    // These match as endings: "Foo.App" has 7 bytes, so substr(3) gives ".App", equal to ".app"
    // once folded. The length test keeps the unsigned subtraction from wrapping.
    for (std::string_view ending : PACKAGE_EXTENSIONS)
        if (name.size() >= ending.size() && ascii_equal_folded(name.substr(name.size() - ending.size()), ending))
            return true;
    return false;
}

std::optional<CandidateListing> list_candidates(const ScanTree& tree, std::uint32_t root_node,
                                                const std::filesystem::path& search_root,
                                                std::span<const std::uint8_t> removed, std::uint64_t min_size,
                                                bool include_packages, const SystemPathTest& is_system_path,
                                                DupeProgress& progress, RootProbe& probe) {
    const std::vector<TreeNode>& nodes = tree.nodes;
    const std::uint64_t threshold = tree_threshold(min_size);
    // When the search starts inside a system place the test is switched off, since the user's
    // chosen root would otherwise have its sub-folders dropped. An empty function is never called.
    const bool system_test = !include_packages && is_system_path && !is_system_path(search_root);
    CandidateListing result;
    // The tree counts the files below the folder, lumped ones included: about what is listed.
    result.entries.reserve(std::min<std::uint64_t>(node_at(nodes, root_node).files, nodes.size() * 4));
    std::vector<std::uint32_t> stack{root_node};
    while (!stack.empty()) {
        if (progress.cancel.load(std::memory_order_relaxed)) return std::nullopt;
        if (progress.disconnected.load(std::memory_order_relaxed)) break;
        const std::uint32_t folder = stack.back();
        stack.pop_back();
        const TreeNode& node = node_at(nodes, folder);
        // One walk up the parents per folder; its children's paths are this plus their names.
        const std::optional<std::filesystem::path> folder_path = node_path(nodes, folder);
        const auto child_path = [&](std::uint32_t child) -> std::optional<std::string> {
            if (folder_path) {
                std::string path = folder_path->native();
                if (path.empty() || path.back() != '/') path += '/';
                path += node_at(nodes, child).name.view();
                return path;
            }
            if (auto path = node_path(nodes, child)) return path->native();
            return std::nullopt;
        };
        FolderScan scan;
        for (std::uint32_t k = 0; k < node.child_count && node.first_child != NO_NODE; ++k) {
            const std::uint32_t child = node.first_child + k;
            const TreeNode& c = node_at(nodes, child);
            switch (c.kind) {
                case NodeKind::Folder: {
                    // A folder that is not pushed takes its whole subtree out of the search. Only
                    // children are tested, so the starting folder is entered whatever its name.
                    if (removed_at(removed, child) || c.category == UNREADABLE_MARK) break;
                    if (!include_packages) {
                        if (is_skipped_folder_name(c.name.view())) break;
                        if (system_test) {
                            const auto path = child_path(child);
                            if (path && is_system_path(*path)) break;
                        }
                    }
                    stack.push_back(child);
                    break;
                }
                case NodeKind::File: {
                    // Recorded before the removed and size tests, so that the disk listing also
                    // passes over files rejected here.
                    scan.file_names.insert(c.name.view());
                    scan.smallest = std::min(scan.smallest, c.size);
                    if (removed_at(removed, child) || (c.size > 0 && c.size < threshold)) break;
                    if (auto path = child_path(child)) result.entries.push_back(DupeListEntry{std::move(*path), 0});
                    break;
                }
                case NodeKind::Lump: scan.has_lump = true; break;
                default: break;
            }
        }
        // Folding keeps the largest files, so lumped ones are no larger than the smallest with a
        // node. If that one is below the threshold, the disk read is spared. With no file nodes,
        // `smallest` stays at its maximum and the folder is listed.
        if (scan.has_lump && scan.smallest >= threshold) {
            if (folder_path) {
                if (!list_lumped_folder(*folder_path, scan, result.entries)) {
                    ++result.unreadable;
                    probe_root(probe);
                }
            }
        }
        progress.total.store(result.entries.size(), std::memory_order_relaxed);
    }
    return result;
}

}  // namespace qf
