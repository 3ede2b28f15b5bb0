// The names of one scan, kept in a few large blocks instead of one heap block per name: a
// name costs its bytes and nothing else, and keeping one is a copy into the block in hand.
// The walk's entries and then the tree's nodes borrow their names from here (see
// NodeName::borrowed); the tree holds the store, so the names live exactly as long as it.
// Any thread may keep names at the same time; each writes into a small piece of its own,
// cut from regions mapped apart from the heap, so that the heap the walk frees can be handed
// back to the system whole and a region's pages count only once names reach them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/node_name.h"
#include "core/thread_cursors.h"
#include "platform/resident_pages.h"

namespace qf {

// Where one thread writes its next names: the lasting ones, and the short ones a walk's
// records carry only until the tree holds them inside its nodes (see keep_short_bytes).
struct NameCursor {
    char* at = nullptr;
    char* end = nullptr;
    char* short_at = nullptr;
    char* short_end = nullptr;
};

inline constexpr std::size_t NAME_PIECE = 16'384;        // what a thread takes at a time
inline constexpr std::size_t NAME_REGION = 4u << 20;     // what the store maps at a time

// The threads' cursors are a short list of its own, not the pool's per-thread storage: that
// one allocates through the pool's allocator, whose loading and start (a library opened, the
// system's memory figures read) an empty or small scan would otherwise pay for.
struct NameStore {
    NameStore();
    NameStore(const NameStore&) = delete;
    NameStore& operator=(const NameStore&) = delete;
    ~NameStore();

    const std::uint64_t serial;  // unique in the process: a thread's remembered cursor names its store by it
    std::mutex mutex;
    ThreadCursors<NameCursor> cursors;  // guarded by `mutex`
    std::vector<MappedBlock> regions;  // guarded by `mutex`, like the four below
    std::size_t region_used = 0;      // bytes of the last region handed out
    std::size_t bytes_used = 0;       // bytes handed out over all regions (not the short ones)
    std::vector<MappedBlock> short_regions;  // the short names', given back by release_short_names
    std::size_t short_region_used = 0;
};

// The calling thread's cursor into `store`; a folder's names are all kept through one.
NameCursor& name_cursor(NameStore& store);

// A copy of `text`'s bytes in the cursor's piece (a new piece when it has no room left).
const char* keep_bytes(NameStore& store, NameCursor& cursor, std::string_view text);

// A copy of `text`'s bytes (at most NodeName::INLINE_MAX of them) kept only until
// release_short_names: a node keeps a name that short inside itself, so once the tree is built
// these copies would be memory nothing reads.
const char* keep_short_bytes(NameStore& store, NameCursor& cursor, std::string_view text);

// Gives back every copy keep_short_bytes made. No thread may be keeping names meanwhile, and
// nothing may read those copies afterwards.
void release_short_names(NameStore& store);

// A name with `text`'s bytes: inline when short, else copied into the cursor's piece and
// borrowed from there.
NodeName keep_name(NameStore& store, NameCursor& cursor, std::string_view text);

// The same through the calling thread's cursor.
NodeName keep_name(NameStore& store, std::string_view text);

// Bytes handed out to threads so far for lasting names (for memory figures).
std::size_t name_store_bytes(NameStore& store);

}  // namespace qf
