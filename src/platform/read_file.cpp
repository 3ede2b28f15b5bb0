/*
 * Appends the file to a string in chunks of up to 16384 bytes until read returns 0, so no size has
 * to be known beforehand.
 */
#include "platform/read_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/unique_fd.h"

namespace qf {

Result<std::string> read_whole_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.fd < 0) return std::unexpected(error_from_errno(errno));
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::unexpected(error_from_errno(errno));
        if (got == 0) break;
        // Checked before appending: with max_bytes 20000 and 16384 bytes held, a read of 4000
        // would make 20384 and fails.
        if (text.size() + static_cast<std::size_t>(got) > max_bytes) return std::unexpected(error_from_errno(EFBIG));
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

}  // namespace qf
