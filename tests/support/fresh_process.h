// Runs the current test again in a new process of this test executable.
//
// A child made by fork() alone copies a process that may already run threads (a scan's worker
// pool, detached workers of earlier steps). Whatever lock one of them held at that moment (the
// allocator's, the sanitizer's, the pool's) stays held for ever in the child, and a thread the
// child starts can wait on it without end. A child that exec's this executable starts with no
// threads and no such locks, so tests that start threads in a child use this instead.
#pragma once

#include <string>
#include <vector>

namespace qf::test {

// Starts this executable filtered to the current test, with the environment of this process
// plus `extra_environment` ("NAME=value" entries) and a marker that in_fresh_process() sees,
// and waits for it. Returns its exit status, or -1 when it could not be started or did not
// exit normally (a signal ended it).
int rerun_in_fresh_process(const std::vector<std::string>& extra_environment = {});

// True in the process rerun_in_fresh_process() started.
bool in_fresh_process();

}  // namespace qf::test
