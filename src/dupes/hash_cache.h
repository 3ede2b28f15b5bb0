// Hashes of file contents that last for the whole run, so a second search reads nothing it
// has read before. A key names one state of one file: besides its path, size and modified
// time it holds the status change time, device and inode, because a file rewritten with the
// same size and its modified time put back (cp -p, rsync -a, tar, touch -r) must not be
// served the old contents' hash.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace qf {

struct Hash128 {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    friend bool operator==(const Hash128&, const Hash128&) = default;
};

using Hash256 = std::array<std::uint8_t, 32>;

// One state of one file. The path is held as its 128-bit XXH3 digest: two digests of
// different paths agreeing is not to be expected, and even then the key's device, inode and
// change time still name one file in one state, so a wrong hash can never be served. This
// keeps the cache to a fixed size per entry, however long the paths.
struct DupeHashKey {
    Hash128 path;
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

// The key of the file at `path` in the given state.
DupeHashKey make_hash_key(std::string_view path, std::uint64_t size, std::uint64_t modified_ns,
                          std::uint64_t changed_ns, std::uint64_t device, std::uint64_t inode);

struct DupeHashEntry {
    std::optional<Hash128> partial;
    std::optional<Hash256> full;
};

// Every pool thread asks the cache once or twice per file; one lock per shard keeps them
// from queueing behind each other.
inline constexpr std::size_t HASH_CACHE_SHARDS = 64;

struct DupeHashCacheShard {
    std::mutex mutex;
    std::unordered_map<DupeHashKey, DupeHashEntry, DupeHashKeyHash> entries;
};

// One per application; shared by every search. Every access takes its shard's lock.
struct DupeHashCache {
    std::array<DupeHashCacheShard, HASH_CACHE_SHARDS> shards;
};

std::optional<DupeHashEntry> cache_lookup(DupeHashCache& cache, const DupeHashKey& key);
void cache_store_partial(DupeHashCache& cache, const DupeHashKey& key, const Hash128& hash);
void cache_store_full(DupeHashCache& cache, const DupeHashKey& key, const Hash256& hash);

}  // namespace qf
