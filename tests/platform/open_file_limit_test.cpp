#include "platform/open_file_limit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qf {
namespace {

// In a child, so the test process keeps its own limits.
TEST(OpenFileLimit, SoftLimitRisesToTheHardLimit) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_max < 64) ::_exit(2);
        limit.rlim_cur = 32;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(3);
        raise_open_file_limit();
        rlimit after{};
        ::getrlimit(RLIMIT_NOFILE, &after);
        ::_exit(after.rlim_cur == limit.rlim_max ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace qf
