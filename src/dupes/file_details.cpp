#include "dupes/file_details.h"

#include <optional>
#include <string>
#include <string_view>

#include "dupes/folder_runs.h"
#include "platform/file_reading.h"

namespace qf {

namespace {
constexpr std::size_t STAT_CHUNK = 64;
}  // namespace

std::vector<DupeCandidate> stat_dupe_candidates(std::vector<DupeListEntry> entries, std::uint64_t min_size,
                                                DupeProgress& progress, SearchCounters& counters, RootProbe& probe,
                                                DupePool& pool) {
    // Each entry gets its slot; the kept ones are then moved together in entry order.
    std::vector<DupeCandidate> slots(entries.size());
    std::vector<std::uint8_t> kept(entries.size(), 0);
    std::vector<std::size_t> name_at;
    const std::vector<FolderRun> runs = folder_runs(
        entries.size(), [&](std::size_t i) -> std::string_view { return entries[i].path; },
        [](std::size_t) -> std::uint64_t { return 0; }, STAT_CHUNK, 1, name_at);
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
