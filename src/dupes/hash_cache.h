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
#include <string>
#include <string_view>
#include <unordered_map>

namespace qf {

struct Hash128 {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    friend bool operator==(const Hash128&, const Hash128&) = default;
};

using Hash256 = std::array<std::uint8_t, 32>;

// A key as it is looked up: viewing the candidate's path, so a lookup copies nothing.
struct DupeHashKeyView {
    std::string_view path;
    std::uint64_t size = 0;
    std::uint64_t modified_ns = 0;
    std::uint64_t changed_ns = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const DupeHashKeyView&, const DupeHashKeyView&) = default;
};

// A key as it is stored.
struct DupeHashKey {
    std::string path;  // native bytes; the search builds its paths the same way every time
    std::uint64_t size = 0;
    std::uint64_t modified_ns = 0;
    std::uint64_t changed_ns = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    DupeHashKeyView view() const { return {path, size, modified_ns, changed_ns, device, inode}; }
};

struct DupeHashKeyHash {
    using is_transparent = void;
    std::size_t operator()(const DupeHashKeyView& k) const noexcept;
    std::size_t operator()(const DupeHashKey& k) const noexcept { return (*this)(k.view()); }
};

struct DupeHashKeyEqual {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const noexcept {
        return view_of(a) == view_of(b);
    }
    static DupeHashKeyView view_of(const DupeHashKeyView& k) { return k; }
    static DupeHashKeyView view_of(const DupeHashKey& k) { return k.view(); }
};

struct DupeHashEntry {
    std::optional<Hash128> partial;
    std::optional<Hash256> full;
};

// Every pool thread asks the cache once or twice per file; one lock per shard keeps them
// from queueing behind each other.
inline constexpr std::size_t HASH_CACHE_SHARDS = 64;

struct DupeHashCacheShard {
    std::mutex mutex;
    std::unordered_map<DupeHashKey, DupeHashEntry, DupeHashKeyHash, DupeHashKeyEqual> entries;
};

// One per application; shared by every search. Every access takes its shard's lock.
struct DupeHashCache {
    std::array<DupeHashCacheShard, HASH_CACHE_SHARDS> shards;
};

std::optional<DupeHashEntry> cache_lookup(DupeHashCache& cache, const DupeHashKeyView& key);
void cache_store_partial(DupeHashCache& cache, const DupeHashKeyView& key, const Hash128& hash);
void cache_store_full(DupeHashCache& cache, const DupeHashKeyView& key, const Hash256& hash);

}  // namespace qf
