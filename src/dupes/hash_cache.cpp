#include "dupes/hash_cache.h"

#include <functional>
#include <string_view>

namespace qf {

std::size_t DupeHashKeyHash::operator()(const DupeHashKey& k) const noexcept {
    std::size_t h = std::hash<std::string_view>{}(k.path);
    for (std::uint64_t v : {k.size, k.modified_ns, k.changed_ns, k.device, k.inode})
        h = (h ^ std::hash<std::uint64_t>{}(v)) * 0x9E3779B97F4A7C15ull;
    return h;
}

std::optional<DupeHashEntry> cache_lookup(DupeHashCache& cache, const DupeHashKey& key) {
    std::lock_guard lock(cache.mutex);
    const auto it = cache.entries.find(key);
    if (it == cache.entries.end()) return std::nullopt;
    return it->second;
}

void cache_store_partial(DupeHashCache& cache, const DupeHashKey& key, const Hash128& hash) {
    std::lock_guard lock(cache.mutex);
    cache.entries[key].partial = hash;
}

void cache_store_full(DupeHashCache& cache, const DupeHashKey& key, const Hash256& hash) {
    std::lock_guard lock(cache.mutex);
    cache.entries[key].full = hash;
}

}  // namespace qf
