// The process's own pages: blocks it maps apart from the heap, pages brought in ahead of their
// first writes, and memory it has touched and no longer needs, handed back to the system while
// the addresses stay valid (a later read finds the file's page again in the page cache or, for
// the heap, fresh zero pages, only a little slower than a resident page).
#pragma once

#include <cstddef>

namespace qf {

// Anonymous memory mapped apart from the heap: it goes back whole when unmapped, whatever the
// heap around it holds.
struct MappedBlock {
    char* base = nullptr;
    std::size_t size = 0;
};

// `bytes` (rounded up to whole pages) of fresh zero-filled memory; an empty block when the
// system has none to give.
MappedBlock map_block(std::size_t bytes);

void unmap_block(const MappedBlock& block);

// Brings the whole pages inside [data, data + bytes) in with one call, which costs far less than
// the fault per page their first writes would take.
void populate_pages(void* data, std::size_t bytes);

// Drops the whole pages inside [data, data + bytes) from this process's resident memory. Only
// for memory whose contents can be read again from its file (a read-only file mapping, the
// program's own read-only data) or are no longer needed.
void drop_resident_pages(const void* data, std::size_t bytes);

// Hands the free pages of every heap arena back to the system (the window keeps freed memory
// in its heap otherwise, see ui/window.cpp).
void trim_heap();

}  // namespace qf
