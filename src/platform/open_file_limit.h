#pragma once

namespace qf {

// Raises this process's soft limit of open files to its hard limit. A deep parallel walk
// keeps one folder descriptor open per level on every scanning thread, and the usual soft
// limit of 1,024 can run out on very deep trees. Failures are ignored: the scan then marks
// the folders it cannot open as unreadable.
void raise_open_file_limit();

}  // namespace qf
