/*
 * Writes the text to a uniquely named temporary beside the target, syncs it, then renames it over
 * the target, so a failure before the rename leaves an older copy untouched.
 */
#include "platform/unreadable_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace qf {

std::filesystem::path unreadable_copy_path(const std::filesystem::path& file) {
    return std::filesystem::path(file.native() + ".bad");
}

Result<void> keep_unreadable_copy(const std::filesystem::path& file, std::string_view text) {
    const std::filesystem::path target = unreadable_copy_path(file);
    std::string temporary = target.native() + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return std::unexpected(error_from_errno(errno));
    // Takes the errno by value, because close and unlink may overwrite it.
    const auto fail = [&](int error) -> Result<void> {
        ::close(fd);
        ::unlink(temporary.c_str());
        return std::unexpected(error_from_errno(error));
    };
    for (std::size_t written = 0; written < text.size();) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        // A short write continues from `written`; a return of 0 sets no errno, so it is reported
        // as EIO.
        if (n <= 0) return fail(n < 0 ? errno : EIO);
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return fail(errno);
    // From here `fail` must not be used: it would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return std::unexpected(error_from_errno(error));
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return std::unexpected(error_from_errno(error));
    }
    return {};
}

}  // namespace qf
