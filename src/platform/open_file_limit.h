#pragma once

#include <cstddef>

namespace qf {

// Raises this process's soft limit of open files to its hard limit, so that a scan can keep
// more folders open and reopen fewer. Failures are ignored: the walk bounds what it holds by
// what is left (spare_file_descriptors).
void raise_open_file_limit();

// How many more descriptors this process may open now below its soft limit (those open are
// counted in /proc/self/fd); 0 when none are left or the count cannot be taken.
std::size_t spare_file_descriptors();

}  // namespace qf
