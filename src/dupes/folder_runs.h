// Files of one folder next to each other in a list (the listing keeps a folder's files
// together; the hash stages sort by path) are handled as one run: the folder is opened once
// and each name looked up in it, which spares the walk of the whole path per file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

struct FolderRun {
    std::size_t begin = 0, end = 0;
};

// Where the file name starts in `path` (after its last "/"); npos when it has none.
std::size_t name_start(std::string_view path);

// The folder part of `path` for a name starting at `name_at` ("/" for a file at the root).
std::string_view folder_of(std::string_view path, std::size_t name_at);

// Splits items 0..count-1 into runs of one folder each, at most `most_items` long; a run
// also ends once its bytes reach `most_bytes` (so large files spread over the threads).
// `name_at` receives each item's name_start.
std::vector<FolderRun> folder_runs(std::size_t count, const std::function<std::string_view(std::size_t)>& path_of,
                                   const std::function<std::uint64_t(std::size_t)>& bytes_of, std::size_t most_items,
                                   std::uint64_t most_bytes, std::vector<std::size_t>& name_at);

}  // namespace qf
