#include "platform/error.h"

#include <cerrno>
#include <cstring>

namespace qf {

Error error_from_errno(int errno_value) {
    ErrorKind kind = ErrorKind::Other;
    switch (errno_value) {
        case EACCES:
        case EPERM: kind = ErrorKind::PermissionDenied; break;
        case ENOENT: kind = ErrorKind::NotFound; break;
        case ENOTDIR: kind = ErrorKind::NotAFolder; break;
        case ETIMEDOUT: kind = ErrorKind::TimedOut; break;
        default: break;
    }
    char buffer[256];
    // GNU strerror_r returns the message, which may or may not live in buffer.
    const char* text = strerror_r(errno_value, buffer, sizeof buffer);
    return Error{kind, errno_value, text};
}

Error make_error(ErrorKind kind, std::string text) { return Error{kind, 0, std::move(text)}; }

}  // namespace qf
