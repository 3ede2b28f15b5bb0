// The duplicate search's own small pool: a few named "dupes-N" threads that exist only for
// one search. Work is handed out as a parallel loop over indices; idle threads claim the next
// chunk from a shared counter, so a slow file never holds up the items behind it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qf {

struct DupePoolShared;

struct DupePool {
    std::shared_ptr<DupePoolShared> shared;
    std::size_t threads = 0;
};

// min(processor count, 4) threads; 2 when the count reads 0.
std::size_t dupe_pool_size(std::size_t processor_count);

// "dupes-" followed by the index in decimal.
std::string dupes_thread_name(std::size_t index);

// Starts `threads` pool threads (at least one).
DupePool make_dupe_pool(std::size_t threads);

// Runs body(i) for every i below `count` on the pool's threads and returns when all are done.
// `chunk` indices are claimed at a time. The calling thread only waits.
void parallel_for(DupePool& pool, std::size_t count, std::size_t chunk, const std::function<void(std::size_t)>& body);

// Lets the pool's threads end; nobody waits for them.
void shutdown_dupe_pool(DupePool& pool);

}  // namespace qf
