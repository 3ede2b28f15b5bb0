#include "platform/resolve_beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string_view>

namespace qf {
namespace {

namespace fs = std::filesystem;

std::unexpected<BeneathError> fail(BeneathFailure failure, int errno_value, const std::string& what) {
    Error error = error_from_errno(errno_value);
    error.text = what + ": " + error.text;
    return std::unexpected(BeneathError{failure, std::move(error)});
}

// What an errno on the way to the item means.
BeneathFailure failure_of(int errno_value) {
    switch (errno_value) {
    case ELOOP:    // a link where a folder was
    case ENOTDIR:  // a file where a folder was
    case EXDEV:    // the names led out of the root
        return BeneathFailure::Changed;
    case ENOENT: return BeneathFailure::Missing;
    default: return BeneathFailure::Other;
    }
}

// The names below the root: nothing but plain names ("..", "." and empty parts are refused).
std::optional<std::vector<std::string>> plain_names(const fs::path& relative) {
    std::vector<std::string> names;
    for (const auto& part : relative) {
        const std::string& name = part.native();
        if (name.empty() || name == "/") continue;
        if (name == "." || name == "..") return std::nullopt;
        names.push_back(name);
    }
    return names;
}

// openat2 with the strictest resolution, when the kernel offers it; -1 with errno ENOSYS when not.
int open_beneath(int at, const std::string& relative) {
    open_how how {};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(::syscall(SYS_openat2, at, relative.c_str(), &how, sizeof how));
}

}  // namespace

std::optional<std::uint64_t> mount_id_at(int dir_fd, const char* name) {
    struct statx stx {};
    const int flags = AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC | (*name ? 0 : AT_EMPTY_PATH);
    if (::statx(dir_fd, name, flags, STATX_MNT_ID, &stx) != 0 || !(stx.stx_mask & STATX_MNT_ID)) return std::nullopt;
    return stx.stx_mnt_id;
}

std::expected<BeneathItem, BeneathError> resolve_beneath(const fs::path& root, const std::optional<FileIdentity>& identity,
                                                         const fs::path& relative) {
    const auto names = plain_names(relative);
    if (!names) return fail(BeneathFailure::Changed, ELOOP, (root / relative).string());
    if (names->empty()) return fail(BeneathFailure::Other, EINVAL, root.string());

    UniqueFd root_fd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (root_fd.fd < 0) {
        const int saved = errno;
        return fail(saved == ENOENT || saved == ENOTDIR ? BeneathFailure::RootGone : BeneathFailure::Other, saved,
                    root.string());
    }
    struct stat root_st {};
    if (::fstat(root_fd.fd, &root_st) != 0) return fail(BeneathFailure::Other, errno, root.string());
    if (identity && (identity->device != static_cast<std::uint64_t>(root_st.st_dev) ||
                     identity->inode != static_cast<std::uint64_t>(root_st.st_ino)))
        return fail(BeneathFailure::RootReplaced, ESTALE, root.string());

    // Where the root is now, as the kernel names the open folder; the names below it hold no link.
    fs::path real_root = root;
    char buffer[PATH_MAX];
    const std::string self = "/proc/self/fd/" + std::to_string(root_fd.fd);
    const ssize_t length = ::readlink(self.c_str(), buffer, sizeof buffer);
    if (length > 0 && buffer[0] == '/') real_root = std::string(buffer, static_cast<std::size_t>(length));

    std::string parent_names;
    for (std::size_t i = 0; i + 1 < names->size(); ++i) {
        if (!parent_names.empty()) parent_names += '/';
        parent_names += (*names)[i];
    }
    BeneathItem out;
    out.name = names->back();
    if (parent_names.empty()) {
        out.parent.fd = root_fd.release();
    } else {
        int parent = open_beneath(root_fd.fd, parent_names);
        if (parent < 0 && (errno == ENOSYS || errno == EPERM || errno == E2BIG)) {
            // No openat2 here (an older kernel, or a filter that refuses it): one name at a
            // time, none of them a link.
            int at = ::dup(root_fd.fd);
            for (std::size_t i = 0; at >= 0 && i + 1 < names->size(); ++i) {
                const int next = ::openat(at, (*names)[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                const int saved = errno;
                ::close(at);
                at = next;
                errno = saved;
                struct stat st {};
                // O_PATH with O_NOFOLLOW opens a link itself; it is no folder.
                if (at >= 0 && (::fstat(at, &st) != 0 || !S_ISDIR(st.st_mode))) {
                    ::close(at);
                    at = -1;
                    errno = ELOOP;
                }
            }
            parent = at;
        }
        if (parent < 0) {
            const int saved = errno;
            return fail(failure_of(saved), saved, (root / parent_names).string());
        }
        out.parent.fd = parent;
    }
    if (::fstatat(out.parent.fd, out.name.c_str(), &out.item, AT_SYMLINK_NOFOLLOW) != 0) {
        const int saved = errno;
        return fail(failure_of(saved), saved, (root / relative).string());
    }

    out.real = real_root;
    for (const auto& name : *names) out.real /= name;

    if (S_ISDIR(out.item.st_mode)) {
        struct stat above {};
        if (::fstat(out.parent.fd, &above) == 0 && above.st_dev != out.item.st_dev) out.mount_top = true;
        // A bind mount of the same file system keeps the device: the mount ids tell.
        const auto own = mount_id_at(out.parent.fd, out.name.c_str());
        const auto parent_id = mount_id_at(out.parent.fd, "");
        if (own && parent_id && *own != *parent_id) out.mount_top = true;
    }
    return out;
}

}  // namespace qf
