#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

namespace qf {
namespace {

// Prints every argument it gets, each followed by a NUL byte.
const std::vector<std::string> PRINT_ARGS = {"sh", "-c", "printf '%s\\0' \"$@\"", "sh"};

std::string nul_joined(const std::vector<std::string>& parts) {
    std::string joined;
    for (const auto& part : parts) joined += part + '\0';
    return joined;
}

TEST(RunCaptured, EveryArgumentArrivesAsItIs) {
    const std::vector<std::string> awkward = {
        "two words", "it's \"quoted\"", "-rf", "--help", "line\nbreak", std::string("\xff\xfe not utf-8"),
        "$HOME `id` ; | &", "*", ""};
    auto argv = PRINT_ARGS;
    argv.insert(argv.end(), awkward.begin(), awkward.end());
    const auto result = run_captured(argv);
    ASSERT_TRUE(result) << result.error().text;
    EXPECT_EQ(result->exit_status, 0);
    EXPECT_EQ(result->out, nul_joined(awkward));
}

TEST(RunCaptured, KeepsBothStreamsApartEvenWhenTheyOverflowAPipe) {
    // A megabyte on standard error before anything on standard output: reading one stream to its
    // end before the other would leave both processes waiting for ever.
    const auto result = run_captured(
        {"sh", "-c", "head -c 1048576 /dev/zero | tr '\\0' e >&2; head -c 1048576 /dev/zero | tr '\\0' o"});
    ASSERT_TRUE(result) << result.error().text;
    EXPECT_EQ(result->out, std::string(1048576, 'o'));
    EXPECT_EQ(result->err, std::string(1048576, 'e'));
}

TEST(RunCaptured, StandardInputIsDevNull) {
    const auto result = run_captured({"readlink", "/proc/self/fd/0"});
    ASSERT_TRUE(result) << result.error().text;
    EXPECT_EQ(result->out, "/dev/null\n");
}

TEST(RunCaptured, ReturnsTheExitStatus) {
    const auto result = run_captured({"sh", "-c", "echo partial; exit 3"});
    ASSERT_TRUE(result) << result.error().text;
    EXPECT_EQ(result->exit_status, 3);
    EXPECT_EQ(result->out, "partial\n");
}

TEST(RunCaptured, DeathBySignalIsAFailure) {
    const auto result = run_captured({"sh", "-c", "kill -TERM $$"});
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().text.find("signal 15"), std::string::npos) << result.error().text;
}

TEST(RunCaptured, KeepsAtMostTheLimitOfEachStreamAndStillLetsTheProgramFinish) {
    // Two megabytes on each stream against a limit of 1000 bytes: the rest is read and dropped,
    // so the program is never left blocked on a full pipe and its exit status still arrives.
    const auto result = run_captured({"sh", "-c",
                                      "head -c 2097152 /dev/zero | tr '\\0' o; head -c 2097152 /dev/zero | "
                                      "tr '\\0' e >&2; echo short; exit 4"},
                                     1000);
    ASSERT_TRUE(result) << result.error().text;
    EXPECT_EQ(result->exit_status, 4);
    EXPECT_EQ(result->out, std::string(1000, 'o'));
    EXPECT_EQ(result->err, std::string(1000, 'e'));
    EXPECT_TRUE(result->out_truncated);
    EXPECT_TRUE(result->err_truncated);

    const auto exact = run_captured({"sh", "-c", "printf 12345"}, 5);
    ASSERT_TRUE(exact) << exact.error().text;
    EXPECT_EQ(exact->out, "12345");
    EXPECT_FALSE(exact->out_truncated);
}

TEST(StartProcess, ReturnsAtOnceAndReportsAProgramThatCannotBeExecuted) {
    const auto started = start_process({"sh", "-c", "exit 5"});
    ASSERT_TRUE(started) << started.error().text;
    int status = 0;
    ASSERT_EQ(::waitpid(*started, &status, 0), *started);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);

    // Not executable at all: the failure comes back from the start, not from a child that died.
    const auto missing = start_process({"/nonexistent-folder/quenfarl"});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, ErrorKind::NotFound);
    const auto not_a_program = start_process({"/dev/null"});
    ASSERT_FALSE(not_a_program);
    EXPECT_EQ(not_a_program.error().kind, ErrorKind::PermissionDenied);
}

TEST(RunProcess, ReturnsTheExitStatusAndGivesDevNullAsInput) {
    EXPECT_EQ(run_process({"sh", "-c", "test \"$(readlink /proc/self/fd/0)\" = /dev/null"}).value(), 0);
    EXPECT_EQ(run_process({"sh", "-c", "exit 7"}).value(), 7);
}

TEST(RunProcess, DeathBySignalIsAFailure) { EXPECT_FALSE(run_process({"sh", "-c", "kill -KILL $$"})); }

TEST(RunProcess, AMissingProgramIsNotFound) {
    const auto run = run_process({"quenfarl-no-such-program"});
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error().kind, ErrorKind::NotFound);
    const auto captured = run_captured({"quenfarl-no-such-program"});
    ASSERT_FALSE(captured);
    EXPECT_EQ(captured.error().kind, ErrorKind::NotFound);
    EXPECT_FALSE(run_process({}));
}

}  // namespace
}  // namespace qf
