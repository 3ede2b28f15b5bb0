/*
 * Runs index loops on a fixed set of detached threads that share one DupePoolShared block.
 * parallel_for publishes a batch under the mutex and sleeps; each thread wakes, claims chunks from
 * the atomic counter until they run out, and checks in through the pending count. The last one to
 * check in wakes the caller. Batches run one after another, since the next may be published only
 * once pending is back to zero.
 */
#include "dupes/dupe_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/thread.h"

namespace qf {

struct DupePoolShared {
    std::mutex mutex;
    std::condition_variable work_ready;
    std::condition_variable batch_done;
    // Points at the caller's function, which stays alive because parallel_for does not return
    // before every thread has checked in.
    const std::function<void(std::size_t)>* body = nullptr;
    std::size_t count = 0;
    std::size_t chunk = 1;
    std::atomic<std::size_t> next{0};
    std::uint64_t batch = 0;     // raised for every parallel_for
    std::size_t pending = 0;     // threads that have not yet finished the current batch
    bool shutdown = false;
};

namespace {

void pool_thread(const std::shared_ptr<DupePoolShared>& s) {
    std::uint64_t seen = 0;
    for (;;) {
        const std::function<void(std::size_t)>* body = nullptr;
        std::size_t count = 0;
        std::size_t chunk = 1;
        {
            std::unique_lock lock(s->mutex);
            // Comparing batch numbers instead of relying on the notification lets a thread that
            // starts late still join a batch already published.
            s->work_ready.wait(lock, [&] { return s->shutdown || s->batch != seen; });
            if (s->shutdown) return;
            seen = s->batch;
            body = s->body;
            count = s->count;
            chunk = s->chunk;
        }
        for (;;) {
            // With count 10 and chunk 4 the claims start at 0, 4 and 8, the last cut to 8..9; a
            // claim of 12 ends the loop.
            const std::size_t start = s->next.fetch_add(chunk, std::memory_order_relaxed);
            if (start >= count) break;
            const std::size_t end = std::min(count, start + chunk);
            for (std::size_t i = start; i < end; ++i) (*body)(i);
        }
        std::lock_guard lock(s->mutex);
        if (--s->pending == 0) s->batch_done.notify_all();
    }
}

}  // namespace

std::size_t dupe_pool_size(std::size_t processor_count) {
    if (processor_count == 0) return 2;
    return std::min<std::size_t>(processor_count, 4);
}

std::string dupes_thread_name(std::size_t index) { return "dupes-" + std::to_string(index); }

DupePool make_dupe_pool(std::size_t threads) {
    DupePool pool{std::make_shared<DupePoolShared>(), 0};
    threads = std::max<std::size_t>(threads, 1);
    for (std::size_t i = 0; i < threads; ++i) {
        // Each thread holds its own reference, so the block outlives the DupePool if threads are
        // still finishing.
        auto shared = pool.shared;
        spawn_detached(dupes_thread_name(i), [shared] { pool_thread(shared); });
        ++pool.threads;
    }
    return pool;
}

void parallel_for(DupePool& pool, std::size_t count, std::size_t chunk, const std::function<void(std::size_t)>& body) {
    if (count == 0) return;
    DupePoolShared& s = *pool.shared;
    std::unique_lock lock(s.mutex);
    s.body = &body;
    s.count = count;
    // A chunk of 0 would never move the counter, and the threads would claim index 0 forever.
    s.chunk = std::max<std::size_t>(chunk, 1);
    s.next.store(0, std::memory_order_relaxed);
    // Every thread must check in, even one that found no index left.
    s.pending = pool.threads;
    ++s.batch;
    s.work_ready.notify_all();
    s.batch_done.wait(lock, [&] { return s.pending == 0; });
    s.body = nullptr;
}

void shutdown_dupe_pool(DupePool& pool) {
    if (!pool.shared) return;
    {
        std::lock_guard lock(pool.shared->mutex);
        pool.shared->shutdown = true;
    }
    pool.shared->work_ready.notify_all();
}

}  // namespace qf
