// Hashes of file contents that last for the whole run, so a second search reads nothing it
// has read before. A key names one state of one file: besides its path, size and modified
// time it holds the status change time, device and inode, because a file rewritten with the
// same size and its modified time put back (cp -p, rsync -a, tar, touch -r) must not be
// served the old contents' hash.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace qf {

struct Hash128 {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    friend bool operator==(const Hash128&, const Hash128&) = default;
};

using Hash256 = std::array<std::uint8_t, 32>;

struct DupeHashKey {
    std::string path;  // native bytes; the search builds its paths the same way every time
    std::uint64_t size = 0;
    std::uint64_t modified_ns = 0;
    std::uint64_t changed_ns = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const DupeHashKey&, const DupeHashKey&) = default;
};

struct DupeHashKeyHash {
    std::size_t operator()(const DupeHashKey& k) const noexcept;
};

struct DupeHashEntry {
    std::optional<Hash128> partial;
    std::optional<Hash256> full;
};

// One per application; shared by every search. Every access takes the lock.
struct DupeHashCache {
    std::mutex mutex;
    std::unordered_map<DupeHashKey, DupeHashEntry, DupeHashKeyHash> entries;
};

std::optional<DupeHashEntry> cache_lookup(DupeHashCache& cache, const DupeHashKey& key);
void cache_store_partial(DupeHashCache& cache, const DupeHashKey& key, const Hash128& hash);
void cache_store_full(DupeHashCache& cache, const DupeHashKey& key, const Hash256& hash);

}  // namespace qf
