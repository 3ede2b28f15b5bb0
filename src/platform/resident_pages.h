// Memory the process has touched and no longer needs, handed back to the system while the
// addresses stay valid: a later read finds the file's page again in the page cache (or, for
// the heap, fresh zero pages), only a little slower than a resident page.
#pragma once

#include <cstddef>

namespace qf {

// Drops the whole pages inside [data, data + bytes) from this process's resident memory. Only
// for memory whose contents can be read again from its file (a read-only file mapping, the
// program's own read-only data) or are no longer needed.
void drop_resident_pages(const void* data, std::size_t bytes);

// Hands the free pages of every heap arena back to the system (the window keeps freed memory
// in its heap otherwise, see ui/window.cpp).
void trim_heap();

}  // namespace qf
