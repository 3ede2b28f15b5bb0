/*
 * Lifts the soft limit of open files and measures the room left under it. The measure is a
 * snapshot: descriptors opened afterwards by other threads are not in it.
 */
#include "platform/open_file_limit.h"

#include <dirent.h>
#include <sys/resource.h>

namespace qf {

void raise_open_file_limit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    (void)::setrlimit(RLIMIT_NOFILE, &limit);
}

std::size_t spare_file_descriptors() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return 0;
    std::size_t open = 0;
    while (const dirent* d = ::readdir(dir)) {
        if (d->d_name[0] != '.') ++open;
    }
    ::closedir(dir);
    // With 11 entries counted and a soft limit of 1024, 10 are open and 1014 are spare.
    open = open > 0 ? open - 1 : 0;  // the listing's own descriptor
    const rlim_t soft = limit.rlim_cur;
    // Half the largest size_t leaves a caller room to add to it without wrapping.
    if (soft == RLIM_INFINITY) return static_cast<std::size_t>(-1) / 2;
    return soft > open ? static_cast<std::size_t>(soft - open) : 0;
}

}  // namespace qf
