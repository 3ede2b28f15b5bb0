/*
 * Sets the soft open-file limit to 32 in a child process, lets raise_open_file_limit() work on it,
 * and brings the outcome back as the child's exit status.
 */
#include "platform/open_file_limit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "support/temp_dir.h"

namespace qf {
namespace {

// In a child, so the test process keeps its own limits.
TEST(OpenFileLimit, SoftLimitRisesToTheHardLimit) {
    const int status = test::run_in_child(
        [](void*) {
            rlimit limit{};
            // With a hard limit under 64 the rise from 32 would prove little, so the child gives
            // up with 2.
            if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_max < 64) return 2;
            limit.rlim_cur = 32;
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 3;
            raise_open_file_limit();
            rlimit after{};
            ::getrlimit(RLIMIT_NOFILE, &after);
            return after.rlim_cur == limit.rlim_max ? 0 : 1;
        },
        nullptr);
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace qf
