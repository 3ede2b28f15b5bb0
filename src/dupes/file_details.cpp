#include "dupes/file_details.h"

#include "platform/dir_reader.h"
#include "platform/file_reading.h"

namespace qf {

namespace {
constexpr std::size_t STAT_CHUNK = 64;
}

std::vector<DupeCandidate> stat_dupe_candidates(std::vector<DupeListEntry> entries, std::uint64_t min_size,
                                                DupeProgress& progress, SearchCounters& counters, RootProbe& probe,
                                                DupePool& pool) {
    std::vector<std::optional<DupeCandidate>> slots(entries.size());
    parallel_for(pool, entries.size(), STAT_CHUNK, [&](std::size_t i) {
        DupeListEntry entry = std::move(entries[i]);
        if (search_stopping(progress)) return;
        const auto meta = file_metadata_nofollow(entry.path);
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
        DupeCandidate c;
        c.path = std::move(entry.path);
        c.modified_ns = meta->modified_ns;
        c.size = meta->size;
        c.alloc_size = meta->size;
        c.changed_ns = meta->changed_ns;
        c.device = meta->device;
        c.inode = meta->inode;
        c.listed_from_disk = entry.listed_from_disk;
        slots[i] = std::move(c);
        progress.done.fetch_add(1, std::memory_order_relaxed);
    });
    entries.clear();
    std::vector<DupeCandidate> candidates;
    for (auto& slot : slots)
        if (slot) candidates.push_back(std::move(*slot));
    return candidates;
}

std::vector<std::pair<CandidateIndex, FileIdentity>> read_file_identities(std::span<const CandidateIndex> indices,
                                                                          const std::vector<DupeCandidate>& candidates,
                                                                          DupeProgress& progress, DupePool& pool) {
    std::vector<std::optional<FileIdentity>> slots(indices.size());
    parallel_for(pool, indices.size(), STAT_CHUNK, [&](std::size_t i) {
        if (search_stopping(progress)) return;
        const auto meta = file_metadata_nofollow(candidates[indices[i]].path);
        if (!meta || meta->type != FileType::Regular) return;
        slots[i] = FileIdentity{meta->device, meta->inode, meta->links};
    });
    std::vector<std::pair<CandidateIndex, FileIdentity>> out;
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i]) out.emplace_back(indices[i], *slots[i]);
    return out;
}

}  // namespace qf
