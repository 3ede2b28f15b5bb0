#include "core/name_store.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>

#include "core/thread_cursors.h"
#include "platform/thread.h"

namespace qf {

NameStore::NameStore() : serial(next_store_serial()) {}

NameStore::~NameStore() {
    for (const NameRegion& region : regions) ::munmap(region.base, region.size);
}

NameCursor& name_cursor(NameStore& store) { return thread_cursor(store.serial, store.mutex, store.cursors); }

namespace {

// The whole pages of [at, at + size) mapped in with one call, which costs far less than the
// fault per page the first names written there would take.
void populate(char* at, std::size_t size) {
    constexpr std::uintptr_t PAGE = 4096;
    const auto first = (reinterpret_cast<std::uintptr_t>(at) + PAGE - 1) & ~(PAGE - 1);
    const auto last = (reinterpret_cast<std::uintptr_t>(at) + size) & ~(PAGE - 1);
    if (last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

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
    populate(at, piece);
    return NameCursor{at, at + piece};
}

}  // namespace

const char* keep_bytes(NameStore& store, NameCursor& cursor, std::string_view text) {
    if (static_cast<std::size_t>(cursor.end - cursor.at) < text.size()) cursor = take_piece(store, text.size());
    char* at = cursor.at;
    std::memcpy(at, text.data(), text.size());
    cursor.at += text.size();
    return at;
}

NodeName keep_name(NameStore& store, NameCursor& cursor, std::string_view text) {
    if (text.size() <= NodeName::INLINE_MAX) return NodeName::borrowed(text);
    return NodeName::borrowed(std::string_view(keep_bytes(store, cursor, text), text.size()));
}

NodeName keep_name(NameStore& store, std::string_view text) { return keep_name(store, name_cursor(store), text); }

std::size_t name_store_bytes(NameStore& store) {
    std::lock_guard lock(store.mutex);
    return store.bytes_used;
}

}  // namespace qf
