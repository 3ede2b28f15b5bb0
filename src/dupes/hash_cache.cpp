/*
 * Keeps the hashes of file contents in a sharded map, one entry per file state holding a partial
 * and a full hash. A lookup and both stores take the same path: hash the key, pick its shard, lock
 * it, and only then touch its map. A lookup returns a copy of the entry, so nothing refers into
 * the map once the lock is gone.
 */
#include "dupes/hash_cache.h"

#include <functional>

#include <xxhash.h>

namespace qf {

namespace {

DupeHashCacheShard& shard_of(DupeHashCache& cache, std::size_t hash) {
    // The low seven bits are dropped before the remainder: hash 127 goes to shard 0, hash 128 to
    // shard 1.
    return cache.shards[(hash >> 7) % HASH_CACHE_SHARDS];
}

// Creates an empty entry for a new key; the caller must hold the shard's lock.
DupeHashEntry& entry_for(DupeHashCacheShard& shard, const DupeHashKey& key) { return shard.entries[key]; }

}  // namespace

DupeHashKey make_hash_key(std::string_view path, std::uint64_t size, std::uint64_t modified_ns,
                          std::uint64_t changed_ns, std::uint64_t device, std::uint64_t inode) {
    const XXH128_hash_t digest = XXH3_128bits(path.data(), path.size());
    return DupeHashKey{Hash128{digest.low64, digest.high64}, size, modified_ns, changed_ns, device, inode};
}

std::size_t DupeHashKeyHash::operator()(const DupeHashKey& k) const noexcept {
    // The digest's high half is left to the key's equality test.
    std::size_t h = k.path.low;
    for (std::uint64_t v : {k.size, k.modified_ns, k.changed_ns, k.device, k.inode})
        h = (h ^ std::hash<std::uint64_t>{}(v)) * 0x9E3779B97F4A7C15ull;
    return h;
}

std::optional<DupeHashEntry> cache_lookup(DupeHashCache& cache, const DupeHashKey& key) {
    DupeHashCacheShard& shard = shard_of(cache, DupeHashKeyHash{}(key));
    std::lock_guard lock(shard.mutex);
    const auto it = shard.entries.find(key);
    if (it == shard.entries.end()) return std::nullopt;
    return it->second;
}

void cache_store_partial(DupeHashCache& cache, const DupeHashKey& key, const Hash128& hash) {
    DupeHashCacheShard& shard = shard_of(cache, DupeHashKeyHash{}(key));
    std::lock_guard lock(shard.mutex);
    // Sets this half alone, so a full hash stored earlier stays.
    entry_for(shard, key).partial = hash;
}

void cache_store_full(DupeHashCache& cache, const DupeHashKey& key, const Hash256& hash) {
    DupeHashCacheShard& shard = shard_of(cache, DupeHashKeyHash{}(key));
    std::lock_guard lock(shard.mutex);
    entry_for(shard, key).full = hash;
}

}  // namespace qf
