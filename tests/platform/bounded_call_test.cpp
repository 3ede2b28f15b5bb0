/*
 * Checks that a call given a time limit hands back its result when it finishes in time and an
 * empty optional when it does not.
 */
#include "platform/bounded_call.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>

namespace qf {
namespace {

TEST(BoundedCall, AnAnswerInTimeIsReturned) {
    EXPECT_EQ(call_within<int>("test-probe", std::chrono::minutes(5), [] { return 42; }), 42);
}

TEST(BoundedCall, AQuestionThatHangsIsGivenUpAndItsLateAnswerDropped) {
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    const auto answer = call_within<int>("test-probe", std::chrono::milliseconds(20), [released] {
        released.wait();  // a stat on a dead mount
        return 1;
    });
    EXPECT_FALSE(answer.has_value());
    // Lets the abandoned lambda finish; its own copy of the shared future keeps the state it waits
    // on alive.
    release->set_value();
}

}  // namespace
}  // namespace qf
