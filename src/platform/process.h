// Starting other programs: always from an argument vector (never through a shell), with
// standard input from /dev/null, and always waited for so that no child is left a zombie.
#pragma once

#include <string>
#include <vector>

#include "platform/error.h"

namespace qf {

// What a program printed, and the status it exited with.
struct CapturedOutput {
    int exit_status = 0;
    std::string out;
    std::string err;
};

// Runs argv[0] (looked up on PATH) with the arguments argv[1..], each passed as it is; standard
// output and error are inherited. Blocks until the program ends and returns its exit status.
// A program that cannot be started or that dies by a signal is an error.
Result<int> run_process(const std::vector<std::string>& argv);

// Like run_process, but collects standard output and standard error separately.
Result<CapturedOutput> run_captured(const std::vector<std::string>& argv);

}  // namespace qf
