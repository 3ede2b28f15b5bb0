#include "core/name_store.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>

#include "platform/thread.h"

namespace qf {

namespace {

std::uint64_t next_store_serial() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

NameStore::NameStore() : serial(next_store_serial()) {}

NameStore::~NameStore() {
    for (const NameRegion& region : regions) ::munmap(region.base, region.size);
}

NameCursor& name_cursor(NameStore& store) {
    // A thread asks once per folder, nearly always of the store it asked last: that answer is
    // remembered, and the list is searched only when the thread moves to another store.
    struct Remembered {
        std::uint64_t serial = 0;
        NameCursor* cursor = nullptr;
    };
    thread_local Remembered remembered;
    if (remembered.serial == store.serial) return *remembered.cursor;
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard lock(store.mutex);
    auto it = std::find_if(store.cursors.begin(), store.cursors.end(),
                           [&](const auto& entry) { return entry.first == self; });
    if (it == store.cursors.end()) {
        store.cursors.emplace_back(self, std::make_unique<NameCursor>());
        it = std::prev(store.cursors.end());
    }
    remembered = Remembered{store.serial, it->second.get()};
    return *it->second;
}

namespace {

// A fresh piece of at least `least` bytes for one thread.
NameCursor take_piece(NameStore& store, std::size_t least) {
    const std::size_t piece = std::max(NAME_PIECE, least);
    std::lock_guard lock(store.mutex);
    if (store.regions.empty() || store.regions.back().size - store.region_used < piece) {
        const std::size_t size = std::max(NAME_REGION, piece);
        void* base = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) die("out of memory for file names");
        store.regions.push_back(NameRegion{static_cast<char*>(base), size});
        store.region_used = 0;
    }
    char* at = store.regions.back().base + store.region_used;
    store.region_used += piece;
    store.bytes_used += piece;
    return NameCursor{at, at + piece};
}

}  // namespace

NodeName keep_name(NameStore& store, NameCursor& cursor, std::string_view text) {
    if (text.size() <= NodeName::INLINE_MAX) return NodeName::borrowed(text);
    if (static_cast<std::size_t>(cursor.end - cursor.at) < text.size()) cursor = take_piece(store, text.size());
    char* at = cursor.at;
    std::memcpy(at, text.data(), text.size());
    cursor.at += text.size();
    return NodeName::borrowed(std::string_view(at, text.size()));
}

NodeName keep_name(NameStore& store, std::string_view text) { return keep_name(store, name_cursor(store), text); }

std::size_t name_store_bytes(NameStore& store) {
    std::lock_guard lock(store.mutex);
    return store.bytes_used;
}

}  // namespace qf
