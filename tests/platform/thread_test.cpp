#include "platform/thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/channel.h"
#include "support/failing_spawns.h"

namespace qf {
namespace {

TEST(Thread, RunsDetachedUnderItsName) {
    auto [tx, rx] = make_channel<std::string>();
    ASSERT_TRUE(spawn_detached("folder-rescan", [tx = tx] {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        tx.send(name);
    }));
    EXPECT_EQ(rx.recv_for(std::chrono::seconds(10)).value(), "folder-rescan");
}

TEST(Thread, LongNamesAreCutTo15Bytes) {
    auto [tx, rx] = make_channel<std::string>();
    ASSERT_TRUE(spawn_detached("a-name-longer-than-fifteen", [tx = tx] {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        tx.send(name);
    }));
    EXPECT_EQ(rx.recv_for(std::chrono::seconds(10)).value(), "a-name-longer-t");
}

TEST(Thread, AFailedStartRunsNothingAndSaysSo) {
    test::fail_thread_spawns(true);
    bool ran = false;
    const bool started = spawn_detached("scan-io", [&] { ran = true; });
    test::fail_thread_spawns(false);
    EXPECT_FALSE(started);
    EXPECT_FALSE(ran);
}

// The end of the process waits for a worker holding it open, and only as long as it holds it
// or the limit allows.
TEST(Thread, TheEndWaitsForAWorkerHoldingTheProcessOpen) {
    EXPECT_TRUE(wait_for_held_workers(std::chrono::milliseconds(0)));
    auto [go_tx, go_rx] = make_channel<bool>();
    auto go = std::make_shared<decltype(go_rx)>(std::move(go_rx));
    ASSERT_TRUE(spawn_detached("held", [hold = hold_process_open(), go]() mutable {
        (void)go->recv_for(std::chrono::seconds(10));
        hold.reset();
    }));
    EXPECT_FALSE(wait_for_held_workers(std::chrono::milliseconds(50)));
    go_tx.send(true);
    EXPECT_TRUE(wait_for_held_workers(std::chrono::seconds(10)));
    // A worker that never started lets go at once.
    test::fail_thread_spawns(true);
    const bool started = spawn_detached("held", [hold = hold_process_open()] {});
    test::fail_thread_spawns(false);
    EXPECT_FALSE(started);
    EXPECT_TRUE(wait_for_held_workers(std::chrono::milliseconds(0)));
}

TEST(ThreadDeathTest, DieEndsTheProcessWithItsMessage) {
    EXPECT_DEATH(die("spawn scanner thread"), "spawn scanner thread");
}

}  // namespace
}  // namespace qf
