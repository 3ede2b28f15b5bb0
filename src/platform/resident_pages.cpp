/*
 * Works in whole pages through mmap and madvise, with the masks relying on a page size that is a
 * power of two. map_block rounds its size up to cover the request, while whole_pages rounds inward
 * so that populating or dropping a range leaves the partial pages at its edges, which may hold a
 * neighbour's data, alone.
 */
#include "platform/resident_pages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace qf {
namespace {

// The whole pages inside [data, data + bytes): [first, last), empty when none fits.
struct PageSpan {
    std::uintptr_t first = 0, last = 0;
};

PageSpan whole_pages(const void* data, std::size_t bytes) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // With 4096-byte pages, 10000 bytes at address 5000 give [8192, 12288), one page; 100 bytes
    // there give first 8192 and last 4096, hence the callers' `last > first` test.
    return PageSpan{(begin + page - 1) & ~(page - 1), (begin + bytes) & ~(page - 1)};
}

}  // namespace

MappedBlock map_block(std::size_t bytes) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // 5000 bytes become 8192; 0 stays 0, which mmap refuses, so the block comes back empty.
    const std::size_t size = (bytes + page - 1) & ~(page - 1);
    void* base = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return {};
    return MappedBlock{static_cast<char*>(base), size};
}

void unmap_block(const MappedBlock& block) {
    if (block.base) ::munmap(block.base, block.size);
}

void populate_pages(void* data, std::size_t bytes) {
    const PageSpan span = whole_pages(data, bytes);
    // The result is ignored because this only saves time: where the kernel refuses the advice, the
    // first writes fault the pages in.
    if (span.last > span.first)
        (void)::madvise(reinterpret_cast<void*>(span.first), span.last - span.first, MADV_POPULATE_WRITE);
}

void drop_resident_pages(const void* data, std::size_t bytes) {
    const PageSpan span = whole_pages(data, bytes);
    if (span.last > span.first)
        (void)::madvise(reinterpret_cast<void*>(span.first), span.last - span.first, MADV_DONTNEED);
}

void trim_heap() { malloc_trim(0); }

}  // namespace qf
