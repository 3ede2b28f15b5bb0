/*
 * Reads a file in pieces of up to 64 KiB and counts the bytes that arrive, so the limit holds
 * without asking for the file's size first.
 */
#include "update/small_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace qf {

Result<std::string> read_small_file(const std::filesystem::path& file, std::uint64_t max_bytes) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(error_from_errno(errno));
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            // close may change errno, so the read's error is kept before it.
            const int saved = errno;
            ::close(fd);
            return std::unexpected(error_from_errno(saved));
        }
        if (n == 0) break;
        // Tested before appending: with a limit of 10, a 10-byte file passes and an 11-byte one
        // fails.
        if (bytes.size() + static_cast<std::size_t>(n) > max_bytes) {
            ::close(fd);
            return std::unexpected(error_from_errno(EFBIG));
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

}  // namespace qf
