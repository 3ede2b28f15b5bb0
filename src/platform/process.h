// Starting other programs: always from an argument vector (never through a shell), with
// standard input from /dev/null, and always waited for so that no child is left a zombie.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/error.h"

namespace qf {

// What a program printed, and the status it exited with.
struct CapturedOutput {
    int exit_status = 0;
    std::string out;
    std::string err;
    // Set when the program printed more than the caller's limit on that stream; what lies
    // beyond the limit was read and dropped, so the program never stalls on a full pipe.
    bool out_truncated = false;
    bool err_truncated = false;
};

// Runs argv[0] (looked up on PATH) with the arguments argv[1..], each passed as it is; standard
// output and error are inherited. Blocks until the program ends and returns its exit status.
// A program that cannot be started or that dies by a signal is an error.
Result<int> run_process(const std::vector<std::string>& argv);

// Like run_process, but collects standard output and standard error separately, keeping at
// most `max_bytes` of each.
Result<CapturedOutput> run_captured(const std::vector<std::string>& argv,
                                    std::size_t max_bytes = std::numeric_limits<std::size_t>::max());

// Starts argv[0] (a path with a "/" is used as it is, a bare name is looked up on PATH) and
// returns at once with its process id; the caller owns reaping it. A program that cannot be
// executed (missing, not executable, unknown format) is an error here, not a dead child.
Result<pid_t> start_process(const std::vector<std::string>& argv);

}  // namespace qf
