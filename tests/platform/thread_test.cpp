/*
 * Checks how detached worker threads are named, how they end the program when they fail, and how
 * the end of the process waits for them. A worker in the test process answers over a channel whose
 * reads are bounded by ten seconds, so one that never runs cannot hang the suite. Whatever ends
 * the program runs as a gtest death test, in a child process whose exit status and stderr are
 * compared.
 */
#include "platform/thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/channel.h"
#include "support/failing_spawns.h"

namespace qf {
namespace {

TEST(Thread, RunsDetachedUnderItsName) {
    auto [tx, rx] = make_channel<std::string>();
    spawn_detached("folder-rescan", [tx = tx] {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        tx.send(name);
    });
    EXPECT_EQ(rx.recv_for(std::chrono::seconds(10)).value(), "folder-rescan");
}

TEST(Thread, LongNamesAreCutTo15Bytes) {
    auto [tx, rx] = make_channel<std::string>();
    // The name has 26 bytes. Linux keeps 16 for a thread name with its closing zero, and
    // pthread_setname_np refuses a longer one instead of cutting it.
    spawn_detached("a-name-longer-than-fifteen", [tx = tx] {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        tx.send(name);
    });
    EXPECT_EQ(rx.recv_for(std::chrono::seconds(10)).value(), "a-name-longer-t");
}

// One rule for every worker: a thread that cannot start ends the program with its message,
// and so does a worker that lets an exception out, instead of std::terminate's abort.
TEST(ThreadDeathTest, AFailedStartEndsTheProgramWithTheWorkersName) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EQ(failed_start_message("folder-rescan"), "spawn folder rescan thread");
    EXPECT_EQ(failed_start_message("update-check"), "spawn update check thread");
    EXPECT_EQ(failed_start_message(""), "failed to spawn thread");
    // The failure switch is set inside the statement, so it applies to the death test's child
    // alone. Both wrong outcomes, a worker that runs and a call that returns, exit with 0 and not
    // 101.
    EXPECT_EXIT(
        {
            test::fail_thread_spawns(true);
            spawn_detached("scan-io", [] { std::_Exit(0); });
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(101), "^spawn scan io thread\n$");
}

TEST(ThreadDeathTest, AWorkerThatThrowsEndsTheProgramWithTheProgramsMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::function<void()> body;
        const char* message;
    };
    // One exception with a text of ours, one whose text belongs to the standard library and so
    // matches any wording, and an int, which has no what() at all.
    const Case cases[] = {
        {"scanner", [] { throw std::runtime_error("tree too large"); }, "^scanner thread failed: tree too large\n$"},
        {"trash", [] { (void)std::vector<int>().at(1); }, "^trash thread failed: .*\n$"},
        {"free-scan", [] { throw 42; }, "^free-scan thread failed: an unknown exception\n$"},
    };
    for (const Case& c : cases) {
        // The loop never ends by itself, so only the worker's failure can give the status 101.
        EXPECT_EXIT(
            {
                spawn_detached(c.name, c.body);
                for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
            },
            ::testing::ExitedWithCode(101), c.message)
            << c.name;
    }
}

// The end of the process waits for a worker holding it open, and only as long as it holds it
// or the limit allows.
TEST(Thread, TheEndWaitsForAWorkerHoldingTheProcessOpen) {
    EXPECT_TRUE(wait_for_held_workers(std::chrono::milliseconds(0)));
    auto [go_tx, go_rx] = make_channel<bool>();
    auto go = std::make_shared<decltype(go_rx)>(std::move(go_rx));
    // The hold is taken while the argument is built, on this thread, so the wait below counts the
    // worker even if it has not begun to run.
    spawn_detached("held", [hold = hold_process_open(), go]() mutable {
        (void)go->recv_for(std::chrono::seconds(10));
        hold.reset();
    });
    EXPECT_FALSE(wait_for_held_workers(std::chrono::milliseconds(50)));
    go_tx.send(true);
    EXPECT_TRUE(wait_for_held_workers(std::chrono::seconds(10)));
}

TEST(ThreadDeathTest, DieEndsTheProcessWithItsMessage) {
    EXPECT_DEATH(die("spawn scanner thread"), "spawn scanner thread");
}

}  // namespace
}  // namespace qf
