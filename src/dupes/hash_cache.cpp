#include "dupes/hash_cache.h"

#include <functional>

namespace qf {

namespace {

DupeHashCacheShard& shard_of(DupeHashCache& cache, std::size_t hash) {
    return cache.shards[(hash >> 7) % HASH_CACHE_SHARDS];
}

DupeHashEntry& entry_for(DupeHashCacheShard& shard, const DupeHashKeyView& key) {
    auto it = shard.entries.find(key);
    if (it == shard.entries.end())
        it = shard.entries
                 .emplace(DupeHashKey{std::string(key.path), key.size, key.modified_ns, key.changed_ns, key.device,
                                      key.inode},
                          DupeHashEntry{})
                 .first;
    return it->second;
}

}  // namespace

std::size_t DupeHashKeyHash::operator()(const DupeHashKeyView& k) const noexcept {
    std::size_t h = std::hash<std::string_view>{}(k.path);
    for (std::uint64_t v : {k.size, k.modified_ns, k.changed_ns, k.device, k.inode})
        h = (h ^ std::hash<std::uint64_t>{}(v)) * 0x9E3779B97F4A7C15ull;
    return h;
}

std::optional<DupeHashEntry> cache_lookup(DupeHashCache& cache, const DupeHashKeyView& key) {
    DupeHashCacheShard& shard = shard_of(cache, DupeHashKeyHash{}(key));
    std::lock_guard lock(shard.mutex);
    const auto it = shard.entries.find(key);
    if (it == shard.entries.end()) return std::nullopt;
    return it->second;
}

void cache_store_partial(DupeHashCache& cache, const DupeHashKeyView& key, const Hash128& hash) {
    DupeHashCacheShard& shard = shard_of(cache, DupeHashKeyHash{}(key));
    std::lock_guard lock(shard.mutex);
    entry_for(shard, key).partial = hash;
}

void cache_store_full(DupeHashCache& cache, const DupeHashKeyView& key, const Hash256& hash) {
    DupeHashCacheShard& shard = shard_of(cache, DupeHashKeyHash{}(key));
    std::lock_guard lock(shard.mutex);
    entry_for(shard, key).full = hash;
}

}  // namespace qf
