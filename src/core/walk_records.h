// What a scan keeps of each item from the moment it is listed until its tree is built: a
// 24-byte record, in runs (a folder's children, sorted, one after the other) cut from large
// blocks the scan maps itself. The nested entries a folder list per folder would take cost
// fresh heap pages per entry twice over (once when written, once when handed back while the
// tree is built); blocks of huge pages cost one fault per 2 MiB and go back whole.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>
#include <vector>

#include "core/thread_cursors.h"
#include "core/tree.h"
#include "platform/resident_pages.h"

namespace qf {

struct NameStore;   // core/name_store.h
struct NameCursor;  // core/name_store.h

// A name in 8 bytes: up to 7 bytes inline, their count in the last byte; longer ones are bytes
// in the scan's NameStore, the low 48 bits their address and the top 16 their count with the
// high bit set.
struct PackedName {
    std::uint64_t bits = 0;
};

inline constexpr std::size_t PACKED_INLINE_MAX = 7;
inline constexpr std::size_t PACKED_NAME_MAX = 32'767;

inline std::string_view packed_view(const PackedName& name) {
    const auto top = static_cast<std::uint32_t>(name.bits >> 48);
    if ((top & 0x8000u) != 0) {
        const auto address = static_cast<std::uintptr_t>(name.bits & ((std::uint64_t{1} << 48) - 1));
        return {reinterpret_cast<const char*>(address), static_cast<std::size_t>(top & 0x7FFFu)};
    }
    // Inline: the bytes are the first seven of the word (little-endian), the count the last.
    return {reinterpret_cast<const char*>(&name.bits), static_cast<std::size_t>(name.bits >> 56)};
}

// `text` as a packed name, its bytes kept in `store` through `cursor` when they do not fit
// inline; those a node keeps inside itself only until release_short_names, so a packed name
// is read only while the tree is built from it. A name longer than PACKED_NAME_MAX ends the
// program (no file name or root path is).
PackedName pack_name(NameStore& store, NameCursor& cursor, std::string_view text);

struct WalkRecord {
    PackedName name;
    std::uint64_t size = 0;
    std::uint32_t mtime = 0;  // files; folders and lumps: their entry's index in the run table
    NodeKind kind = NodeKind::File;
    std::uint8_t category = 0;  // files: Category; folders: 0 or UNREADABLE_MARK
};
static_assert(sizeof(WalkRecord) == 24);

inline constexpr std::uint32_t NO_RUN = 4'294'967'295u;

// A folder's children: sorted by entry_order's rule, files and sub-folders together. A lump has
// an entry of its own, without records, for its count and time.
struct WalkRun {
    WalkRecord* records = nullptr;
    std::uint32_t count = 0;
    std::uint32_t first = NO_NODE;    // filled by the build: the node index of the first child
    std::uint32_t ordinal = NO_NODE;  // filled by the build: the folder's row in the top table
    std::uint32_t folders = 0;        // filled by the build: the records of kind Folder
    std::uint32_t lump_mtime = 0;     // a lump's: the newest time of its files
    std::uint64_t lump_count = 0;     // a lump's: the files it stands for
};

// Where one thread cuts its next runs.
struct RecordCursor {
    char* at = nullptr;
    char* end = nullptr;
    std::size_t mapped = 0;  // bytes of the blocks this thread took so far
};

// The records of one scan. Any thread may add runs at the same time; a run's records stay
// where they are until the store is released, and so does the run's entry in the table.
struct RecordStore {
    RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;
    ~RecordStore();

    const std::uint64_t serial;  // unique in the process, as a NameStore's
    std::mutex mutex;
    ThreadCursors<RecordCursor> cursors;  // guarded by `mutex`
    std::vector<MappedBlock> blocks;  // guarded by `mutex`
    std::deque<WalkRun> runs;         // appended under `mutex`; entries never move
};

// Room for `count` records through the calling thread's cursor (uninitialised).
WalkRecord* take_records(RecordStore& store, std::size_t count);

// A new run of `count` records (uninitialised) taken through the calling thread's cursor, with
// its index in the table.
struct AddedRun {
    std::uint32_t index = NO_RUN;
    WalkRun* run = nullptr;
};
AddedRun add_run(RecordStore& store, std::uint32_t count);

// Gives every block back to the system; the runs' records are gone after it.
void release_blocks(RecordStore& store);

// The order of every run: size descending, equal sizes by name bytes ascending.
inline bool record_order(const WalkRecord& a, const WalkRecord& b) {
    if (a.size != b.size) return a.size > b.size;
    return packed_view(a.name) < packed_view(b.name);
}

// A lump record named `name` standing for `count` files of `size` bytes, the newest of `mtime`.
WalkRecord lump_record(RecordStore& store, PackedName name, std::uint64_t size, std::uint64_t count,
                       std::uint32_t mtime);

// Keeps the `keep` largest of `files` and folds the rest into one lump appended after them,
// named `lump_name`. With that many files or fewer nothing changes.
void fold_smaller_records(RecordStore& store, std::vector<WalkRecord>& files, std::size_t keep, PackedName lump_name);

// The scan's items as nested entries (names copied), for callers that edit them.
ScanEntry records_to_entry(const RecordStore& store, const WalkRecord& root);

// Nested entries as records in `store`, names kept in `names`; `root` is consumed.
WalkRecord entry_to_records(RecordStore& store, NameStore& names, ScanEntry root);

}  // namespace qf
