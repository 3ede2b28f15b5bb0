// The one error record of file and system access: a kind callers can branch on,
// the errno it came from (0 when it did not come from the system) and a text for people.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace qf {

enum class ErrorKind : std::uint8_t { PermissionDenied, NotFound, NotAFolder, TimedOut, Other };

struct Error {
    ErrorKind kind = ErrorKind::Other;
    int errno_value = 0;
    std::string text;
};

template <class T>
using Result = std::expected<T, Error>;

// EACCES/EPERM -> PermissionDenied, ENOENT -> NotFound, ENOTDIR -> NotAFolder,
// ETIMEDOUT -> TimedOut, anything else -> Other; the text is the system's message.
Error error_from_errno(int errno_value);

// An error of our own making, with no errno behind it.
Error make_error(ErrorKind kind, std::string text);

}  // namespace qf
