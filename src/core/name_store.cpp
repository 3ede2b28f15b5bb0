/*
 * Copies name bytes into mapped regions by moving a pointer forward. A thread's cursor marks the
 * free rest of its current piece, so a copy that fits takes no lock; only cutting a new piece
 * does. Lasting and short names share this path but have separate regions and cursor pointers,
 * which lets the short ones be unmapped early while the lasting ones stay until the store is
 * destroyed.
 */
#include "core/name_store.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>

#include "core/thread_cursors.h"
#include "platform/thread.h"

namespace qf {

NameStore::NameStore() : serial(next_store_serial()) {}

// Names borrowed from the store point into these regions and must not be read once it is gone.
NameStore::~NameStore() {
    for (const MappedBlock& region : regions) unmap_block(region);
    for (const MappedBlock& region : short_regions) unmap_block(region);
}

NameCursor& name_cursor(NameStore& store) { return thread_cursor(store.serial, store.mutex, store.cursors); }

namespace {

struct Piece {
    char* at = nullptr;
    char* end = nullptr;
};

// A fresh piece of at least `least` bytes for one thread, cut from `regions`.
Piece take_piece(NameStore& store, std::vector<MappedBlock>& regions, std::size_t& region_used, std::size_t least) {
    // A text longer than NAME_PIECE gets a piece of its own length: 20,000 bytes take 20,000, not
    // 16,384.
    const std::size_t piece = std::max(NAME_PIECE, least);
    std::lock_guard lock(store.mutex);
    // Only the last region is cut from; when the piece does not fit, that region's tail stays
    // unused.
    if (regions.empty() || regions.back().size - region_used < piece) {
        const MappedBlock region = map_block(std::max(NAME_REGION, piece));
        if (!region.base) die("out of memory for file names");
        regions.push_back(region);
        region_used = 0;
    }
    char* at = regions.back().base + region_used;
    region_used += piece;
    if (&regions == &store.regions) store.bytes_used += piece;  // the short names are not kept
    populate_pages(at, piece);
    return Piece{at, at + piece};
}

// A copy of `text` where `at` points, in a fresh piece of `regions` when [at, end) has no room.
const char* copy_through(NameStore& store, std::vector<MappedBlock>& regions, std::size_t& region_used, char*& at,
                         char*& end, std::string_view text) {
    // A new cursor has two null pointers, so its room is 0 and the first non-empty text takes a
    // piece. Bytes left in an old piece are given up, since a name must lie in one run.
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
    for (const MappedBlock& region : store.short_regions) unmap_block(region);
    store.short_regions.clear();
    store.short_region_used = 0;
    // A thread's cursor would point into a region given back.
    for (auto& [thread, cursor] : store.cursors) cursor->short_at = cursor->short_end = nullptr;
}

NodeName keep_name(NameStore& store, NameCursor& cursor, std::string_view text) {
    // Up to 15 bytes are copied into the name itself, so `text` may go away afterwards. From 16
    // bytes on the name only points at its bytes, so they must be in the store first.
    if (text.size() <= NodeName::INLINE_MAX) return NodeName::borrowed(text);
    return NodeName::borrowed(std::string_view(keep_bytes(store, cursor, text), text.size()));
}

NodeName keep_name(NameStore& store, std::string_view text) { return keep_name(store, name_cursor(store), text); }

std::size_t name_store_bytes(NameStore& store) {
    std::lock_guard lock(store.mutex);
    return store.bytes_used;
}

}  // namespace qf
