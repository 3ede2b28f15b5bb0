/*
 * Cuts a file list into runs in one forward pass, comparing each item's folder only with that of
 * the item before it, so a folder that comes back later starts a new run.
 */
#include "dupes/folder_runs.h"

namespace qf {

std::size_t name_start(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos || slash + 1 >= path.size() ? std::string_view::npos : slash + 1;
}

// `name_at` must be a found name_start, not npos: for "/a/b.txt" it is 3, which gives "/a".
std::string_view folder_of(std::string_view path, std::size_t name_at) {
    return name_at == 1 ? std::string_view("/") : path.substr(0, name_at - 1);
}

std::vector<FolderRun> folder_runs(std::size_t count, const std::function<std::string_view(std::size_t)>& path_of,
                                   const std::function<std::uint64_t(std::size_t)>& bytes_of, std::size_t most_items,
                                   std::uint64_t most_bytes, std::vector<std::size_t>& name_at) {
    std::vector<FolderRun> runs;
    name_at.resize(count);
    std::string_view current;
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view path = path_of(i);
        name_at[i] = name_start(path);
        const std::string_view folder = name_at[i] == std::string_view::npos ? std::string_view() : folder_of(path, name_at[i]);
        // The byte limit is tested before an item is added, so a run may pass it: with 100
        // allowed, sizes 60, 50 and 10 give runs of two and one.
        if (runs.empty() || folder.empty() || folder != current || runs.back().end - runs.back().begin >= most_items ||
            bytes >= most_bytes) {
            runs.push_back({i, i});
            bytes = 0;
        }
        runs.back().end = i + 1;
        bytes += bytes_of(i);
        current = folder;
    }
    return runs;
}

}  // namespace qf
