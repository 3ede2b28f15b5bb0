/*
 * Checks that the root volume's figures are consistent, and that the time-limited call gives the
 * same total and error kind as the direct one.
 */
#include "platform/volume_usage.h"

#include <gtest/gtest.h>

#include "platform/thread.h"

namespace qf {
namespace {

using namespace std::chrono_literals;

TEST(VolumeUsage, RootVolumeHasConsistentFigures) {
    const auto usage = volume_usage("/");
    ASSERT_TRUE(usage.has_value());
    EXPECT_GT(usage->total, 0u);
    EXPECT_LE(usage->used, usage->total);
    EXPECT_LE(usage->free, usage->total);
    const auto limited = volume_usage_within("/", 5000ms);
    ASSERT_TRUE(limited.has_value());
    // Free and used space can change between the two calls, so total is what gets compared.
    EXPECT_EQ(limited->total, usage->total);
}

TEST(VolumeUsage, MissingPathKeepsItsErrorKindOnAThreadToo) {
    EXPECT_EQ(volume_usage("/no/such/place").error().kind, ErrorKind::NotFound);
    EXPECT_EQ(volume_usage_within("/no/such/place", 5000ms).error().kind, ErrorKind::NotFound);
}

}  // namespace
}  // namespace qf
