/*
 * Exercises both ends of the queue made by make_channel: what a receiver gets while messages are
 * queued, when the queue is empty and when no sender is left. An end is dropped by moving it into
 * a local of an inner block, which is destroyed at the closing brace. Empty and Disconnected are
 * kept apart, because after the first a message may still come and after the second none can.
 */
#include "platform/channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/thread.h"

namespace qf {
namespace {

using namespace std::chrono_literals;

TEST(Channel, DeliversInOrderThenReportsEmpty) {
    auto [tx, rx] = make_channel<int>();
    EXPECT_TRUE(tx.send(1));
    EXPECT_TRUE(tx.send(2));
    EXPECT_EQ(rx.try_recv().value(), 1);
    EXPECT_EQ(rx.try_recv().value(), 2);
    auto none = rx.try_recv();
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error(), RecvError::Empty);
}

TEST(Channel, QueuedMessagesSurviveTheSenderThenDisconnected) {
    auto [tx, rx] = make_channel<std::string>();
    tx.send("last words");
    { auto gone = std::move(tx); }
    EXPECT_EQ(rx.try_recv().value(), "last words");
    EXPECT_EQ(rx.try_recv().error(), RecvError::Disconnected);
    EXPECT_EQ(rx.recv_for(1s).error(), RecvError::Disconnected);  // no wait once every sender is gone
}

TEST(Channel, DisconnectedOnlyWhenEveryCopyOfTheSenderIsGone) {
    auto [tx, rx] = make_channel<int>();
    auto copy = tx;
    { auto gone = std::move(tx); }
    EXPECT_EQ(rx.try_recv().error(), RecvError::Empty);
    copy.send(7);
    { auto gone = std::move(copy); }
    EXPECT_EQ(rx.try_recv().value(), 7);
    EXPECT_EQ(rx.try_recv().error(), RecvError::Disconnected);
}

TEST(Channel, SendToDroppedReceiverFailsAndFreesTheMessageOnTheSender) {
    auto [tx, rx] = make_channel<std::shared_ptr<int>>();
    auto payload = std::make_shared<int>(5);
    tx.send(payload);  // queued, then dropped with the receiver
    { auto gone = std::move(rx); }
    // Only the local copy is left: dropping the receiver destroyed the queued message at once,
    // without waiting for tx to go.
    EXPECT_EQ(payload.use_count(), 1);
    EXPECT_FALSE(tx.send(payload));
    EXPECT_EQ(payload.use_count(), 1);
}

TEST(Channel, WaitUntilDeadlineTimesOutAsEmpty) {
    auto [tx, rx] = make_channel<int>();
    const auto start = std::chrono::steady_clock::now();
    auto r = rx.recv_until(start + 30ms);
    EXPECT_EQ(r.error(), RecvError::Empty);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

TEST(Channel, WaitWakesOnAMessageFromAnotherThread) {
    auto [tx, rx] = make_channel<int>();
    // The thread gets a copy, so the sender in this scope stays alive and the wait cannot end as
    // Disconnected.
    spawn_detached("test-send", [tx = tx] {
        std::this_thread::sleep_for(10ms);
        tx.send(42);
    });
    EXPECT_EQ(rx.recv_for(10s).value(), 42);
}

TEST(Channel, WaitWakesWhenTheLastSenderGoes) {
    auto [tx, rx] = make_channel<int>();
    // Moved, not copied, so the thread holds the last sender; mutable lets the body move it out
    // again.
    spawn_detached("test-drop", [tx = std::move(tx)]() mutable {
        std::this_thread::sleep_for(10ms);
        auto gone = std::move(tx);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(rx.recv_for(10s).error(), RecvError::Disconnected);
    // Tells a wake by the departing sender from a wait that ran its course: the sender goes after
    // about 10 ms, the limit is 10 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(Channel, ManySendersEveryMessageArrives) {
    auto [tx, rx] = make_channel<int>();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, tx] {
            // Sender t covers t * 1000 to t * 1000 + 999, so the eight ranges fill 0 to 7999
            // without overlap and each value has its own slot in seen.
            for (int i = 0; i < 1000; ++i) tx.send(t * 1000 + i);
        });
    for (auto& t : threads) t.join();
    { auto gone = std::move(tx); }
    std::vector<bool> seen(8000, false);
    int count = 0;
    while (auto m = rx.try_recv()) {
        ASSERT_FALSE(seen[static_cast<std::size_t>(*m)]);
        seen[static_cast<std::size_t>(*m)] = true;
        ++count;
    }
    EXPECT_EQ(count, 8000);
}

}  // namespace
}  // namespace qf
