/*
 * Checks volume figures read directly from a path and through a time limit, where the query is
 * passed in so that the test decides whether an answer comes.
 */
#include "platform/volume_space.h"

#include <gtest/gtest.h>

#include <future>

namespace qf {
namespace {

TEST(VolumeSpace, ReadsTheRootVolume) {
    const auto space = volume_space("/");
    ASSERT_TRUE(space);
    EXPECT_GT(space->total_bytes, 0u);
    EXPECT_LE(space->free_bytes, space->total_bytes);
    EXPECT_FALSE(volume_space("/no/such/folder/at/all"));
}

TEST(VolumeSpace, AnswerWithinTheLimitIsPassedOn) {
    // Five minutes keep a slow machine from timing out, and the query answers for "/x" alone, so
    // the path has to arrive unchanged.
    const auto space = volume_space_within("/x", std::chrono::minutes(5), [](const std::filesystem::path& p) {
        return p == "/x" ? std::optional<VolumeSpace>(VolumeSpace{10, 4, true}) : std::nullopt;
    });
    ASSERT_TRUE(space);
    EXPECT_EQ(space->total_bytes, 10u);
    EXPECT_TRUE(space->read_only);
}

TEST(VolumeSpace, QueryThatNeverAnswersGivesNothing) {
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    const auto space = volume_space_within("/x", std::chrono::milliseconds(0), [released](const std::filesystem::path&) {
        released.wait();
        return std::optional<VolumeSpace>(VolumeSpace{1, 1, false});
    });
    // Lets the waiting query end; it holds its own copy of the shared future.
    release->set_value();
    EXPECT_FALSE(space);
}

}  // namespace
}  // namespace qf
