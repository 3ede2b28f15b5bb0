// Stand-in programs that write down the arguments they were started with.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qf::test {

struct RecordingProgram {
    std::filesystem::path record;  // the arguments of the last run, each followed by a NUL byte
};

// Writes an executable `name` into `dir` that records its arguments and exits with
// `exit_status`. Put `dir` first on PATH (EnvGuard) to make it stand in for the real program.
RecordingProgram write_recording_program(const std::filesystem::path& dir, const std::string& name,
                                         int exit_status = 0);

// The recorded arguments, or none when the program has not run (yet).
std::optional<std::vector<std::string>> recorded_arguments(const RecordingProgram& program);

// Waits until the program has run (for a program started on another thread) and returns its
// arguments; none when it still has not run after a minute.
std::optional<std::vector<std::string>> wait_for_recorded_arguments(const RecordingProgram& program);

}  // namespace qf::test
