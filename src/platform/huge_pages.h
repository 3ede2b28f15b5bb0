#pragma once

#include <cstddef>

namespace qf {

// Asks the kernel to back the whole 2 MiB pages inside [data, data + bytes) with huge pages
// when it first touches them. A tree's node list is one large block written once from front
// to back; with 4 KiB pages most of the time of filling it goes to page faults. Best effort:
// nothing happens where transparent huge pages are off.
void advise_huge_pages(void* data, std::size_t bytes);

}  // namespace qf
