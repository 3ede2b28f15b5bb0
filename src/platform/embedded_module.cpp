#include "platform/embedded_module.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/resident_pages.h"
#include "platform/unique_fd.h"

namespace qf {
Result<void*> load_embedded_module(std::span<const unsigned char> bytes, const char* name, const char* symbol) {
    UniqueFd file(::memfd_create(name, MFD_CLOEXEC));
    if (file.fd < 0) return std::unexpected(error_from_errno(errno));
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(file.fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return std::unexpected(error_from_errno(wrote < 0 ? errno : EIO));
        done += static_cast<std::size_t>(wrote);
    }
    // The embedded copy is read once: its whole pages leave this process's memory again.
    drop_resident_pages(bytes.data(), bytes.size());
    const std::string path = "/proc/self/fd/" + std::to_string(file.fd);
    // Functions are bound on their first call, not all at once: binding every call of the
    // window module and its hundred libraries up front was a fifth of the load's time, for
    // calls most sessions never make. A missing library still fails here; the module is linked
    // against the same libraries with every symbol defined (--no-undefined).
    void* module = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module) {
        const char* why = ::dlerror();
        return std::unexpected(make_error(ErrorKind::Other, why ? why : "the module could not be loaded"));
    }
    void* entry = ::dlsym(module, symbol);
    if (!entry) return std::unexpected(make_error(ErrorKind::Other, std::string("the module lacks ") + symbol));
    return entry;
}

}  // namespace qf
