/*
 * Asks readlink for the link's target, doubling the buffer until the answer fits.
 */
#include "platform/process_path.h"

#include <unistd.h>

#include <string>

namespace qf {

std::optional<std::filesystem::path> current_exe_path() {
    std::string buffer(4096, '\0');
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return std::nullopt;
        // readlink cuts a long target off without an error, so a full buffer may hold only part of
        // it: 4096 bytes returned means another try with 8192.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    constexpr std::string_view deleted = " (deleted)";
    if (buffer.ends_with(deleted)) buffer.resize(buffer.size() - deleted.size());
    return std::filesystem::path(buffer);
}

}  // namespace qf
