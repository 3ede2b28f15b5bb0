/*
 * Mounts a file system and ties it to a movable object: both factories go through one helper that
 * records success or the errno text instead of throwing, and the destructor lazily detaches the
 * target only if the mount succeeded.
 */
#include "support/scoped_mount.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace qf::test {

namespace {

ScopedMount mount_at(const char* source, const char* type, unsigned long flags, const std::filesystem::path& target) {
    ScopedMount out;
    out.target = target;
    std::error_code ec;
    std::filesystem::create_directories(target, ec);
    if (::mount(source, target.c_str(), type, flags, nullptr) == 0) {
        out.mounted = true;
    } else {
        out.error = std::strerror(errno);
    }
    return out;
}

}  // namespace

ScopedMount ScopedMount::tmpfs(const std::filesystem::path& target) { return mount_at("quenfarl-test", "tmpfs", 0, target); }

ScopedMount ScopedMount::bind(const std::filesystem::path& source, const std::filesystem::path& target) {
    return mount_at(source.c_str(), nullptr, MS_BIND, target);
}

ScopedMount::ScopedMount(ScopedMount&& other) noexcept
    : target(std::move(other.target)), mounted(other.mounted), error(std::move(other.error)) {
    // The moved-from object must forget the mount, or its destructor would detach the target that
    // the new owner still uses.
    other.mounted = false;
}

ScopedMount::~ScopedMount() {
    if (mounted) ::umount2(target.c_str(), MNT_DETACH);
}

}  // namespace qf::test
