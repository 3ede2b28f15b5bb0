/*
 * Starts this executable again through posix_spawn with a gtest filter that picks the running
 * test, and waits for its exit status. The marker variable tells the two processes apart: the test
 * body has to branch on in_fresh_process(), or the child would start a further child in turn.
 */
#include "support/fresh_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace qf::test {
namespace {

constexpr const char* MARKER = "QUENFARL_TEST_FRESH_PROCESS";

}  // namespace

int rerun_in_fresh_process(const std::vector<std::string>& extra_environment) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info) return -1;
    std::string exe(4096, '\0');
    // readlink writes no terminating NUL; the returned length cuts the buffer to the path.
    const ssize_t length = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (length <= 0) return -1;
    exe.resize(static_cast<std::size_t>(length));
    std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    std::vector<char*> argv{exe.data(), filter.data(), nullptr};

    std::string marker = std::string(MARKER) + "=1";
    // A copy, because envp needs writable pointers; the strings behind argv and envp must live
    // until the spawn.
    std::vector<std::string> extra = extra_environment;
    std::vector<char*> envp;
    for (std::string& entry : extra) envp.push_back(entry.data());
    // Inherited entries follow the extra ones, so a lookup that stops at the first match finds the
    // extra value. An inherited marker is dropped, and the new one is added last.
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, MARKER, std::strlen(MARKER)) != 0) envp.push_back(*entry);
    envp.push_back(marker.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    if (::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool in_fresh_process() {
    const char* value = std::getenv(MARKER);
    return value && std::strcmp(value, "1") == 0;
}

}  // namespace qf::test
