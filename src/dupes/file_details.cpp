#include "dupes/file_details.h"

#include "platform/file_reading.h"

namespace qf {

namespace {
constexpr std::size_t STAT_CHUNK = 64;
}

std::vector<DupeCandidate> stat_dupe_candidates(std::vector<DupeListEntry> entries, std::uint64_t min_size,
                                                DupeProgress& progress, SearchCounters& counters, RootProbe& probe,
                                                DupePool& pool) {
    // Each entry gets its slot; the kept ones are then moved together in entry order.
    std::vector<DupeCandidate> slots(entries.size());
    std::vector<std::uint8_t> kept(entries.size(), 0);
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
