// Every test program ends only once the scans its tests started are over: the process's end
// tears down the libraries that a scan still running reads (a test that leaves its last scan
// running would read freed memory at exit).
#include <gtest/gtest.h>

#include <chrono>

#include "platform/thread.h"

namespace {

struct WorkersDoneAtExit : ::testing::Environment {
    void TearDown() override { (void)qf::wait_for_held_workers(std::chrono::seconds(30)); }
};

[[maybe_unused]] ::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new WorkersDoneAtExit);

}  // namespace
