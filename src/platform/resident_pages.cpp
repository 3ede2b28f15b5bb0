#include "platform/resident_pages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace qf {

void drop_resident_pages(const void* data, std::size_t bytes) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    const std::uintptr_t last = (begin + bytes) & ~(page - 1);
    if (last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

void drop_library_code(std::initializer_list<std::string_view> libraries) {
    std::FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps) return;
    char line[4096];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long begin = 0, end = 0;
        char perms[8] = {};
        int path_at = 0;
        if (std::sscanf(line, "%lx-%lx %7s %*s %*s %*s %n", &begin, &end, perms, &path_at) < 3 || path_at == 0)
            continue;
        // Executable and never writable: the pages are the file's own, never changed in memory
        // (the writable or relocated segments of the same library hold data and stay).
        if (std::strcmp(perms, "r-xp") != 0) continue;
        const std::string_view path(line + path_at, std::strcspn(line + path_at, "\n"));
        if (path.empty() || path.front() != '/') continue;
        for (const std::string_view library : libraries) {
            if (path.find(library) == std::string_view::npos) continue;
            (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
            break;
        }
    }
    std::fclose(maps);
}

void trim_heap() { malloc_trim(0); }

}  // namespace qf
