/*
 * Every child starts in spawn, which builds the argument vector and the descriptor redirections
 * and returns a process id. run_process passes that id straight to wait_for, while start_process
 * hands it to the caller unwaited. run_captured adds two pipes: it spawns, closes its own write
 * ends, lets drain collect until both streams end, closes the read ends and only then waits. That
 * order matters, since waiting first would hang on a child blocked on a full pipe.
 */
#include "platform/process.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

extern char** environ;

namespace qf {
namespace {

using Fd = UniqueFd;

// Pairs init with destroy on every return path of spawn; copying is deleted because two copies
// would destroy the same actions twice.
struct FileActions {
    posix_spawn_file_actions_t actions;
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
};

// Pipes for a child's output ends: `write_ends` go to its standard output and error.
struct OutputPipes {
    std::array<Fd, 2> read_ends;
    std::array<Fd, 2> write_ends;
};

Result<pid_t> spawn(const std::vector<std::string>& argv, const OutputPipes* pipes) {
    if (argv.empty()) return std::unexpected(make_error(ErrorKind::Other, "no program to run"));
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // posix_spawnp takes non-const pointers but does not write to the strings. They point into
    // `argv`, which outlives the call, and the null entry marks the end.
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    FileActions files;
    int rc = posix_spawn_file_actions_addopen(&files.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (rc == 0 && pipes) {
        // The pipe ends are close-on-exec; dup2 gives the child copies without that flag.
        rc = posix_spawn_file_actions_adddup2(&files.actions, pipes->write_ends[0].fd, STDOUT_FILENO);
        if (rc == 0) rc = posix_spawn_file_actions_adddup2(&files.actions, pipes->write_ends[1].fd, STDERR_FILENO);
    }
    // The posix_spawn functions return the error number instead of setting errno, so `rc` is what
    // gets converted, here and below.
    if (rc != 0) return std::unexpected(error_from_errno(rc));

    pid_t pid = 0;
    rc = posix_spawnp(&pid, args[0], &files.actions, nullptr, args.data(), environ);
    if (rc != 0) return std::unexpected(error_from_errno(rc));
    return pid;
}

Result<int> wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        // A signal handled during the wait interrupts waitpid without the child having ended, so
        // the wait is retried.
        if (errno != EINTR) return std::unexpected(error_from_errno(errno));
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return std::unexpected(make_error(ErrorKind::Other, "killed by signal " + std::to_string(WTERMSIG(status))));
    return std::unexpected(make_error(ErrorKind::Other, "ended abnormally"));
}

// Reads both pipes until the child closes them; draining them together means a child that
// fills one pipe while we wait on the other can never stall.
std::optional<Error> drain(std::array<Fd, 2>& ends, std::array<std::string*, 2> sinks,
                           std::array<bool*, 2> truncated, std::size_t max_bytes) {
    char buffer[65536];
    for (;;) {
        std::array<pollfd, 2> fds{};
        int open_count = 0;
        for (std::size_t i = 0; i < 2; ++i) {
            fds[i].fd = ends[i].fd;  // a negative descriptor is skipped by poll
            fds[i].events = POLLIN;
            if (ends[i].fd >= 0) ++open_count;
        }
        if (open_count == 0) return std::nullopt;
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return error_from_errno(errno);
        }
        for (std::size_t i = 0; i < 2; ++i) {
            // A hang-up with no data left sets revents without POLLIN, so any event leads to a
            // read, whose 0 then closes that end.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                // Room left under the limit, never wrapping below zero: with max_bytes 10 and 8
                // bytes held, a read of 5 appends 2 and sets the truncated flag; later reads
                // append nothing.
                const std::size_t room = max_bytes - std::min(max_bytes, sinks[i]->size());
                const auto got = static_cast<std::size_t>(n);
                sinks[i]->append(buffer, std::min(room, got));
                if (got > room) *truncated[i] = true;
            } else if (n == 0) {
                ends[i].reset();
            } else if (errno != EINTR && errno != EAGAIN) {
                return error_from_errno(errno);
            }
        }
    }
}

}  // namespace

Result<int> run_process(const std::vector<std::string>& argv) {
    auto pid = spawn(argv, nullptr);
    if (!pid) return std::unexpected(pid.error());
    return wait_for(*pid);
}

Result<pid_t> start_process(const std::vector<std::string>& argv) { return spawn(argv, nullptr); }

Result<CapturedOutput> run_captured(const std::vector<std::string>& argv, std::size_t max_bytes) {
    OutputPipes pipes;
    for (std::size_t i = 0; i < 2; ++i) {
        int ends[2];
        // Close-on-exec, so that programs other threads start meanwhile never hold our pipes open.
        if (::pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(error_from_errno(errno));
        pipes.read_ends[i].fd = ends[0];
        pipes.write_ends[i].fd = ends[1];
    }
    auto pid = spawn(argv, &pipes);
    // Our copies must go before draining, since a pipe reports its end only once every write end
    // is closed; with them open, drain would wait forever.
    for (auto& end : pipes.write_ends) end.reset();
    if (!pid) return std::unexpected(pid.error());

    CapturedOutput output;
    const auto drain_error = drain(pipes.read_ends, {&output.out, &output.err},
                                   {&output.out_truncated, &output.err_truncated}, max_bytes);
    for (auto& end : pipes.read_ends) end.reset();  // a child still writing gets SIGPIPE, not a hang
    // Reaps the child even when draining failed, which is why the drain error is returned only
    // afterwards.
    auto status = wait_for(*pid);
    if (drain_error) return std::unexpected(*drain_error);
    if (!status) return std::unexpected(status.error());
    output.exit_status = *status;
    return output;
}

}  // namespace qf
