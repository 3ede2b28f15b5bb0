/*
 * Reads an output path and an icon size from the arguments, and writes finished PNG bytes to a
 * file. A size that does not parse falls back to the default without a message, while a failed
 * write prints one to stderr and returns 1.
 */
#include "app/icon_request.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/error.h"

namespace qf {
namespace {

constexpr std::uint32_t DEFAULT_ICON_SIZE = 512;

// An unsigned 32-bit decimal: an optional leading "+", then digits only, no overflow.
std::optional<std::uint32_t> parse_size(std::string_view text) {
    // Only one sign is dropped: "+64" gives 64, but "++64" fails the digit test.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    for (const char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // 4294967296 is all digits but one past the 32-bit maximum, so ec is set and no size is
    // returned.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Creates or truncates `path` and writes all of `bytes` to it.
Result<void> write_whole_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return std::unexpected(error_from_errno(errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A signal came before anything was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            // Kept before closing, since close may change errno.
            const int saved = errno;
            ::close(fd);
            return std::unexpected(error_from_errno(saved));
        }
        // A write may take fewer bytes than asked; the next round goes on from there.
        done += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(fd) != 0) return std::unexpected(error_from_errno(errno));
    return {};
}

}  // namespace

IconRequest icon_request(const std::vector<std::string>& args) {
    // The path is args[1] and the size args[2]; with neither given, the result is icon.png at 512.
    return {args.size() >= 2 ? args[1] : "icon.png",
            (args.size() >= 3 ? parse_size(args[2]) : std::nullopt).value_or(DEFAULT_ICON_SIZE)};
}

int write_icon_file(const std::string& out, std::span<const std::uint8_t> png) {
    if (auto written = write_whole_file(out, png); !written) {
        print_icon_line("could not write " + out + ": " + written.error().text);
        return 1;
    }
    return 0;
}

void print_icon_line(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace qf
