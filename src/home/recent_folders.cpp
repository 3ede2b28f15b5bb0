/*
 * Keeps a short list of folders with the newest first, and hands large scan data to a detached
 * thread to be destroyed there.
 */
#include "home/recent_folders.h"

#include "core/path_compare.h"
#include "platform/thread.h"

namespace qf {

void remember_recent_folder(std::vector<std::filesystem::path>& recent_folders, std::filesystem::path folder) {
    // Compared before the insert below, which moves the path out of folder.
    std::erase_if(recent_folders, [&](const std::filesystem::path& p) { return paths_equal(p, folder); });
    recent_folders.insert(recent_folders.begin(), std::move(folder));
    if (recent_folders.size() > RECENT_FOLDERS_MAX) recent_folders.resize(RECENT_FOLDERS_MAX);
}

void free_in_background(ScanRecord record) {
    // Moved whole into the thread's body; when no thread starts, the body is destroyed here.
    auto held = std::make_shared<ScanRecord>(std::move(record));
    spawn_detached("free-scan", [held = std::move(held)]() mutable { held.reset(); });
}

// Gives up one reference only; the tree is destroyed when no other owner is left.
void release_tree_in_background(std::shared_ptr<const ScanTree> tree) {
    spawn_detached("free-scan", [tree = std::move(tree)]() mutable { tree.reset(); });
}

}  // namespace qf
