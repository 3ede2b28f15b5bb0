/*
 * Reduces a stat record to device, inode and kind. The path form goes through the folder form with
 * AT_FDCWD, so both describe a final link itself.
 */
#include "platform/file_identity.h"

#include <fcntl.h>

#include <cerrno>

namespace qf {

FileIdentity identity_of(const struct stat& st) {
    // Only the type bits count, so a permission change leaves the identity equal; sockets, pipes
    // and devices all become Other.
    const FileKind kind = S_ISREG(st.st_mode)   ? FileKind::File
                          : S_ISDIR(st.st_mode) ? FileKind::Folder
                          : S_ISLNK(st.st_mode) ? FileKind::Link
                                                : FileKind::Other;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), kind};
}

Result<FileIdentity> file_identity(const std::filesystem::path& path) {
    return file_identity_at(AT_FDCWD, path.c_str());
}

Result<FileIdentity> file_identity_at(int dir_fd, const char* name) {
    struct stat st {};
    if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return std::unexpected(error_from_errno(errno));
    return identity_of(st);
}

}  // namespace qf
