#include "core/walk_records.h"

#include <sys/mman.h>

#include <algorithm>

#include "core/name_store.h"
#include "platform/thread.h"

namespace qf {
namespace {

constexpr std::size_t HUGE_PAGE = 2u << 20;
// A run larger than this gets a mapping of its own, so that a block's tail is never wasted
// on one folder of many files.
constexpr std::size_t OWN_MAPPING_MIN = HUGE_PAGE / 4;
// A thread's first records go to blocks of ordinary pages, which hold only the pages written:
// a huge page comes in whole, and a small scan would hold most of one per thread unused.
constexpr std::size_t SMALL_BLOCK = 256u << 10;
constexpr std::size_t HUGE_BLOCKS_AFTER = 2 * HUGE_PAGE;

// `size` bytes of ordinary pages; huge pages only where `huge` and a whole one fits inside.
MappedBlock map_plain(std::size_t size, bool huge) {
    const MappedBlock block = map_block(size);
    if (!block.base) die("out of memory for the scan's records");
    if (huge) (void)::madvise(block.base, block.size, MADV_HUGEPAGE);
    return block;
}

// `size` bytes (a multiple of HUGE_PAGE) starting on a huge page's edge, asked to be backed
// by huge pages: the first write brings in 2 MiB at once instead of a fault per 4 KiB.
MappedBlock map_huge(std::size_t size) {
    const std::size_t padded = size + HUGE_PAGE;
    void* raw = ::mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) die("out of memory for the scan's records");
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const auto aligned = (start + HUGE_PAGE - 1) & ~std::uintptr_t{HUGE_PAGE - 1};
    if (aligned > start) ::munmap(raw, aligned - start);
    const std::uintptr_t tail = start + padded - (aligned + size);
    if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + size), tail);
    (void)::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return MappedBlock{reinterpret_cast<char*>(aligned), size};
}

}  // namespace

RecordStore::RecordStore() : serial(next_store_serial()) {}

RecordStore::~RecordStore() { release_blocks(*this); }

PackedName pack_name(NameStore& store, NameCursor& cursor, std::string_view text) {
    PackedName name;
    if (text.size() <= PACKED_INLINE_MAX) {
        std::memcpy(&name.bits, text.data(), text.size());
        name.bits |= static_cast<std::uint64_t>(text.size()) << 56;
        return name;
    }
    if (text.size() > PACKED_NAME_MAX) die("name too long to keep");
    // A name the node will keep inside itself needs its copy only until the tree is built.
    const char* kept = text.size() <= NodeName::INLINE_MAX ? keep_short_bytes(store, cursor, text)
                                                           : keep_bytes(store, cursor, text);
    const auto address = reinterpret_cast<std::uintptr_t>(kept);
    if ((static_cast<std::uint64_t>(address) >> 48) != 0) die("name kept above the 48-bit address range");
    name.bits = static_cast<std::uint64_t>(address) | (static_cast<std::uint64_t>(0x8000u | text.size()) << 48);
    return name;
}

WalkRecord* take_records(RecordStore& store, std::size_t count) {
    if (count == 0) return nullptr;
    const std::size_t bytes = count * sizeof(WalkRecord);
    if (bytes > OWN_MAPPING_MIN) {
        const MappedBlock own = map_plain(bytes, true);
        std::lock_guard lock(store.mutex);
        store.blocks.push_back(own);
        return reinterpret_cast<WalkRecord*>(own.base);
    }
    RecordCursor& cursor = thread_cursor(store.serial, store.mutex, store.cursors);
    if (static_cast<std::size_t>(cursor.end - cursor.at) < bytes) {
        const bool huge = cursor.mapped >= HUGE_BLOCKS_AFTER;
        const MappedBlock block = huge ? map_huge(HUGE_PAGE) : map_plain(SMALL_BLOCK, false);
        if (!huge) populate_pages(block.base, block.size);
        {
            std::lock_guard lock(store.mutex);
            store.blocks.push_back(block);
        }
        cursor = RecordCursor{block.base, block.base + block.size, cursor.mapped + block.size};
    }
    auto* at = reinterpret_cast<WalkRecord*>(cursor.at);
    cursor.at += bytes;
    return at;
}

AddedRun add_run(RecordStore& store, std::uint32_t count) {
    WalkRecord* records = take_records(store, count);
    std::lock_guard lock(store.mutex);
    if (store.runs.size() >= NO_RUN) die("too many folders for 32-bit run indices");
    WalkRun& run = store.runs.emplace_back();
    run.records = records;
    run.count = count;
    return AddedRun{static_cast<std::uint32_t>(store.runs.size() - 1), &run};
}

void release_blocks(RecordStore& store) {
    std::lock_guard lock(store.mutex);
    for (const MappedBlock& block : store.blocks) unmap_block(block);
    store.blocks.clear();
    // A thread's cursor would point into a block given back.
    for (auto& [thread, cursor] : store.cursors) *cursor = RecordCursor{};
}

WalkRecord lump_record(RecordStore& store, PackedName name, std::uint64_t size, std::uint64_t count,
                       std::uint32_t mtime) {
    const AddedRun added = add_run(store, 0);
    added.run->lump_count = count;
    added.run->lump_mtime = mtime;
    WalkRecord lump;
    lump.kind = NodeKind::Lump;
    lump.name = name;
    lump.size = size;
    lump.mtime = added.index;
    return lump;
}

void fold_smaller_records(RecordStore& store, std::vector<WalkRecord>& files, std::size_t keep, PackedName lump_name) {
    if (files.size() <= keep) return;
    const auto cut = files.begin() + static_cast<std::ptrdiff_t>(keep);
    std::nth_element(files.begin(), cut - 1, files.end(),
                     [](const WalkRecord& a, const WalkRecord& b) { return a.size > b.size; });
    std::uint64_t size = 0;
    std::uint32_t newest = 0;
    for (auto it = cut; it != files.end(); ++it) {
        size += it->size;
        newest = std::max(newest, it->mtime);
    }
    const auto folded = static_cast<std::uint64_t>(files.end() - cut);
    files.erase(cut, files.end());
    files.push_back(lump_record(store, lump_name, size, folded, newest));
}

ScanEntry records_to_entry(const RecordStore& store, const WalkRecord& root) {
    const auto entry_of = [&store](const WalkRecord& record) {
        ScanEntry entry;
        entry.name = packed_view(record.name);
        entry.size = record.size;
        entry.kind = record.kind;
        entry.category = record.category;
        if (record.kind == NodeKind::Lump) {
            entry.lump_count = store.runs[record.mtime].lump_count;
            entry.mtime = store.runs[record.mtime].lump_mtime;
        } else if (!is_container(record.kind)) {
            entry.mtime = record.mtime;
        }
        return entry;
    };
    ScanEntry top = entry_of(root);
    // Each children list is reserved to its final length before entries are added, so the
    // pointers the work list holds stay valid.
    std::vector<std::pair<const WalkRecord*, ScanEntry*>> work;
    if (is_container(root.kind)) work.emplace_back(&root, &top);
    while (!work.empty()) {
        const auto [record, entry] = work.back();
        work.pop_back();
        const WalkRun& run = store.runs[record->mtime];
        entry->children.reserve(run.count);
        for (std::uint32_t i = 0; i < run.count; ++i) {
            const WalkRecord& child = run.records[i];
            ScanEntry& copy = entry->children.emplace_back(entry_of(child));
            if (is_container(child.kind)) work.emplace_back(&child, &copy);
        }
    }
    return top;
}

WalkRecord entry_to_records(RecordStore& store, NameStore& names, ScanEntry root) {
    NameCursor& cursor = name_cursor(names);
    const auto record_of = [&](const ScanEntry& entry) {
        const PackedName name = pack_name(names, cursor, entry.name.view());
        if (entry.kind == NodeKind::Lump) return lump_record(store, name, entry.size, entry.lump_count, entry.mtime);
        WalkRecord record;
        record.name = name;
        record.size = entry.size;
        record.kind = entry.kind;
        record.category = entry.category;
        record.mtime = entry.mtime;
        return record;
    };
    WalkRecord top = record_of(root);
    // Each folder's run is filled from its sorted children; folders below wait in the work
    // list with the record their run index goes into.
    std::vector<std::pair<ScanEntry*, WalkRecord*>> work;
    if (is_container(root.kind)) work.emplace_back(&root, &top);
    while (!work.empty()) {
        const auto [entry, record] = work.back();
        work.pop_back();
        sort_children(entry->children);
        const auto count = static_cast<std::uint32_t>(entry->children.size());
        const AddedRun added = add_run(store, count);
        record->mtime = added.index;
        WalkRun& run = *added.run;
        for (std::uint32_t i = 0; i < count; ++i) {
            ScanEntry& child = entry->children[i];
            run.records[i] = record_of(child);
            if (is_container(child.kind)) work.emplace_back(&child, &run.records[i]);
        }
    }
    return top;
}

}  // namespace qf
