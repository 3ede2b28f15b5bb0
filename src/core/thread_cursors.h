// Per-thread cursors of a store many threads write into at once (names, walk records): each
// thread writes through a cursor of its own, found without a lock while it keeps to one store.
// The cursors are a short list of the store's own, not the pool's per-thread storage: that one
// allocates through the pool's allocator, whose loading and start an empty or small scan
// would otherwise pay for.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace qf {

template <class Cursor>
using ThreadCursors = std::vector<std::pair<std::thread::id, std::unique_ptr<Cursor>>>;

// A number no other store of the process has: a thread's remembered cursor names its store by it.
inline std::uint64_t next_store_serial() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The calling thread's cursor among `cursors` (guarded by `mutex`) of the store `serial`.
template <class Cursor>
Cursor& thread_cursor(std::uint64_t serial, std::mutex& mutex, ThreadCursors<Cursor>& cursors) {
    // A thread asks once per folder, nearly always of the store it asked last: that answer is
    // remembered, and the list is searched only when the thread moves to another store.
    struct Remembered {
        std::uint64_t serial = 0;
        Cursor* cursor = nullptr;
    };
    thread_local Remembered remembered;
    if (remembered.serial == serial) return *remembered.cursor;
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard lock(mutex);
    auto it = std::find_if(cursors.begin(), cursors.end(), [&](const auto& entry) { return entry.first == self; });
    if (it == cursors.end()) {
        cursors.emplace_back(self, std::make_unique<Cursor>());
        it = std::prev(cursors.end());
    }
    remembered = Remembered{serial, it->second.get()};
    return *it->second;
}

}  // namespace qf
