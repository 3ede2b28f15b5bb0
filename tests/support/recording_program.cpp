/*
 * Writes a shell script that stores its arguments in a file beside it, and reads that file back.
 * The record's existence is the signal that the program has run: recorded_arguments gives none
 * without it, and wait_for_recorded_arguments polls until it is there.
 */
#include "support/recording_program.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/temp_dir.h"

namespace qf::test {

RecordingProgram write_recording_program(const std::filesystem::path& dir, const std::string& name,
                                         int exit_status) {
    // A later run replaces the record, so it holds the latest arguments.
    RecordingProgram program{dir / (name + ".args")};
    const std::string record = program.record.string();
    // Written aside and renamed, so a reader never sees half a record. The folder comes from
    // mkdtemp and needs no quoting beyond single quotes.
    write_stand_in_program(dir, name,
                           "printf '%s\\0' \"$@\" > '" + record + ".part' && mv '" + record + ".part' '" + record +
                               "'\nexit " + std::to_string(exit_status));
    return program;
}

std::optional<std::vector<std::string>> recorded_arguments(const RecordingProgram& program) {
    std::ifstream in(program.record, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::size_t start = 0;
    // Each NUL ends one argument, so spaces, newlines and empty arguments survive: the bytes "-a",
    // NUL, "b c", NUL give "-a" and "b c".
    for (std::size_t nul; (nul = bytes.find('\0', start)) != std::string::npos; start = nul + 1)
        arguments.push_back(bytes.substr(start, nul - start));
    return arguments;
}

std::optional<std::vector<std::string>> wait_for_recorded_arguments(const RecordingProgram& program) {
    // The steady clock keeps the limit unaffected by changes to the system time. A record left by
    // an earlier run is returned at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto arguments = recorded_arguments(program)) return arguments;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

}  // namespace qf::test
