#include "platform/thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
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

TEST(ThreadDeathTest, DieEndsTheProcessWithItsMessage) {
    EXPECT_DEATH(die("spawn scanner thread"), "spawn scanner thread");
}

}  // namespace
}  // namespace qf
