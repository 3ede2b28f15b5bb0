/*
 * Narrows a block to the aligned 2 MiB pages wholly inside it and advises the kernel on those
 * alone.
 */
#include "platform/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace qf {

void advise_huge_pages(void* data, std::size_t bytes) {
    constexpr std::uintptr_t HUGE_PAGE = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // Start rounds up, end rounds down: 6 MiB at address 3 MiB gives 4 to 8 MiB.
    const std::uintptr_t first = (begin + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    const std::uintptr_t last = (begin + bytes) & ~(HUGE_PAGE - 1);
    if (last <= first) return;
    (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace qf
