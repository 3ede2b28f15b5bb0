/*
 * Checks that errno values map to the expected error kinds, with the number kept and a text
 * supplied.
 */
#include "platform/error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace qf {
namespace {

TEST(Error, KindsFromErrno) {
    // EIO and ELOOP have no kind of their own and fall back to Other.
    const struct {
        int e;
        ErrorKind kind;
    } cases[] = {
        {EACCES, ErrorKind::PermissionDenied}, {EPERM, ErrorKind::PermissionDenied}, {ENOENT, ErrorKind::NotFound},
        {ENOTDIR, ErrorKind::NotAFolder},      {ETIMEDOUT, ErrorKind::TimedOut},     {EIO, ErrorKind::Other},
        {ELOOP, ErrorKind::Other},
    };
    for (const auto& c : cases) {
        const Error err = error_from_errno(c.e);
        EXPECT_EQ(err.kind, c.kind) << c.e;
        EXPECT_EQ(err.errno_value, c.e);
        EXPECT_FALSE(err.text.empty());
    }
}

}  // namespace
}  // namespace qf
