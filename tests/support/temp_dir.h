// A temporary folder for one test, removed (with everything in it) when the test ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qf::test {

struct TempDir {
    std::filesystem::path path;

    TempDir();
    // Below `base` instead of the system's temporary folder.
    explicit TempDir(const std::filesystem::path& base);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Creates a file below the folder (parent folders too) holding `contents`; returns its path.
    std::filesystem::path write_file(const std::filesystem::path& relative, std::string_view contents = {}) const;
    std::filesystem::path make_dir(const std::filesystem::path& relative) const;
};

// A folder in memory (a tmpfs such as /dev/shm) where fixtures of a hundred thousand folders
// are made and removed in seconds; the system's temporary folder when there is none.
std::filesystem::path memory_temp_base();

// Sets an environment variable for the life of the guard and restores the old value after.
struct EnvGuard {
    std::string name;
    bool had_value = false;
    std::string old_value;

    EnvGuard(std::string name, const char* value);  // nullptr unsets
    ~EnvGuard();
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;
};

// Writes an executable shell script `name` into `dir`; put `dir` first on PATH with an EnvGuard
// to make it stand in for a real program.
std::filesystem::path write_stand_in_program(const std::filesystem::path& dir, const std::string& name,
                                             std::string_view script_body);

// Runs `body` in a forked child (so whatever it does to the process stays there) and returns
// the child's exit status, or -1 when it could not run or did not exit normally. Only for a
// test that has started no thread before (a scan's worker pool counts): a lock another thread
// holds at the fork stays held in the child. Such tests use rerun_in_fresh_process instead.
int run_in_child(int (*body)(void*), void* arg);

// The same, with the child first dropped to an unprivileged user (nobody), so that
// permission checks apply even when the tests run as root.
int run_as_unprivileged_child(int (*body)(void*), void* arg);

}  // namespace qf::test
