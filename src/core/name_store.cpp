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
    for (const NameRegion& region : short_regions) ::munmap(region.base, region.size);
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

struct Piece {
    char* at = nullptr;
    char* end = nullptr;
};

// A fresh piece of at least `least` bytes for one thread, cut from `regions`.
Piece take_piece(NameStore& store, std::vector<NameRegion>& regions, std::size_t& region_used, std::size_t least) {
    const std::size_t piece = std::max(NAME_PIECE, least);
    std::lock_guard lock(store.mutex);
    if (regions.empty() || regions.back().size - region_used < piece) {
        const std::size_t size = std::max(NAME_REGION, piece);
        void* base = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) die("out of memory for file names");
        regions.push_back(NameRegion{static_cast<char*>(base), size});
        region_used = 0;
    }
    char* at = regions.back().base + region_used;
    region_used += piece;
    if (&regions == &store.regions) store.bytes_used += piece;  // the short names are not kept
    populate(at, piece);
    return Piece{at, at + piece};
}

// A copy of `text` where `at` points, in a fresh piece of `regions` when [at, end) has no room.
const char* copy_through(NameStore& store, std::vector<NameRegion>& regions, std::size_t& region_used, char*& at,
                         char*& end, std::string_view text) {
    if (static_cast<std::size_t>(end - at) < text.size()) {
        const Piece piece = take_piece(store, regions, region_used, text.size());
        at = piece.at;
        end = piece.end;
    }
    char* to = at;
    std::memcpy(to, text.data(), text.size());
    at += text.size();
    return to;
}

}  // namespace

const char* keep_bytes(NameStore& store, NameCursor& cursor, std::string_view text) {
    return copy_through(store, store.regions, store.region_used, cursor.at, cursor.end, text);
}

const char* keep_short_bytes(NameStore& store, NameCursor& cursor, std::string_view text) {
    return copy_through(store, store.short_regions, store.short_region_used, cursor.short_at, cursor.short_end, text);
}

void release_short_names(NameStore& store) {
    std::lock_guard lock(store.mutex);
    for (const NameRegion& region : store.short_regions) ::munmap(region.base, region.size);
    store.short_regions.clear();
    store.short_region_used = 0;
    // A thread's cursor would point into a region given back.
    for (auto& [thread, cursor] : store.cursors) cursor->short_at = cursor->short_end = nullptr;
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
