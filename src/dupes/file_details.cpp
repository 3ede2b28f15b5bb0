#include "dupes/file_details.h"

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_reading.h"

namespace qf {

namespace {

constexpr std::size_t STAT_CHUNK = 64;

// Up to STAT_CHUNK entries of one folder, next to each other in listing order: the folder is
// opened once and each name looked up in it, which spares the walk of the whole path per file.
struct FolderRun {
    std::size_t begin = 0, end = 0;
};

// Where the file name starts in `path` (after its last separator); npos when it has none.
std::size_t name_start(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos || slash + 1 >= path.size() ? std::string::npos : slash + 1;
}

std::string_view folder_of(const std::string& path, std::size_t name_at) {
    return name_at == 1 ? std::string_view("/") : std::string_view(path).substr(0, name_at - 1);
}

std::vector<FolderRun> folder_runs(const std::vector<DupeListEntry>& entries, std::vector<std::size_t>& name_at) {
    std::vector<FolderRun> runs;
    name_at.resize(entries.size());
    std::string_view current;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        name_at[i] = name_start(entries[i].path);
        const std::string_view folder =
            name_at[i] == std::string::npos ? std::string_view() : folder_of(entries[i].path, name_at[i]);
        if (runs.empty() || folder.empty() || folder != current || runs.back().end - runs.back().begin >= STAT_CHUNK)
            runs.push_back({i, i});
        runs.back().end = i + 1;
        current = folder;
    }
    return runs;
}

}  // namespace

std::vector<DupeCandidate> stat_dupe_candidates(std::vector<DupeListEntry> entries, std::uint64_t min_size,
                                                DupeProgress& progress, SearchCounters& counters, RootProbe& probe,
                                                DupePool& pool) {
    // Each entry gets its slot; the kept ones are then moved together in entry order.
    std::vector<DupeCandidate> slots(entries.size());
    std::vector<std::uint8_t> kept(entries.size(), 0);
    std::vector<std::size_t> name_at;
    const std::vector<FolderRun> runs = folder_runs(entries, name_at);
    const auto take = [&](std::size_t i, const Result<FileMetadata>& meta) {
        DupeListEntry entry = std::move(entries[i]);
        if (!meta) {
            counters.unreadable.fetch_add(1, std::memory_order_relaxed);
            probe_root(probe);
            progress.done.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        // Folders, links, FIFOs, sockets and devices never take part; nor do empty or small files.
        // Linux has no cloud placeholders, so the cloud counter stays 0 here.
        if (meta->type != FileType::Regular || meta->size == 0 || meta->size < min_size) {
            progress.done.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        DupeCandidate& c = slots[i];
        c.path = std::move(entry.path);
        c.modified_ns = meta->modified_ns;
        c.size = meta->size;
        c.alloc_size = meta->size;
        c.changed_ns = meta->changed_ns;
        c.device = meta->device;
        c.inode = meta->inode;
        c.names = meta->links;
        c.listed_from_disk = entry.listed_from_disk;
        kept[i] = 1;
        progress.done.fetch_add(1, std::memory_order_relaxed);
    };
    parallel_for(pool, runs.size(), 1, [&](std::size_t r) {
        const FolderRun run = runs[r];
        if (search_stopping(progress)) return;
        const std::string& first = entries[run.begin].path;
        std::optional<Result<LookupFolder>> folder;
        if (name_at[run.begin] != std::string::npos)
            folder = open_lookup_folder(std::string(folder_of(first, name_at[run.begin])));
        for (std::size_t i = run.begin; i < run.end; ++i) {
            if (search_stopping(progress)) return;
            // Without the folder (it could not be opened), each path is looked up whole, so a
            // file fails or passes for its own reasons.
            if (folder && *folder)
                take(i, file_metadata_nofollow_at(**folder, entries[i].path.c_str() + name_at[i]));
            else
                take(i, file_metadata_nofollow(entries[i].path));
        }
    });
    entries = {};
    std::size_t out = 0;
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (kept[i]) {
            if (out != i) slots[out] = std::move(slots[i]);
            ++out;
        }
    slots.resize(out);
    return slots;
}

}  // namespace qf
