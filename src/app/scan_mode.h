#pragma once

#include <string>
#include <vector>

#include "core/tree.h"

namespace qf {

// Runs the headless "--scan" mode; `args` is the argument list without the program name.
// Prints the summary line and ends the process with status 0, or with status 1 and a message
// on standard error when the line could not be written (it does not return).
[[noreturn]] int run_scan_mode(const std::vector<std::string>& args);

// The one summary line of the mode, line feed included: size, files, nodes, unreadable, seconds.
std::string scan_summary_line(const ScanTree& tree);

}  // namespace qf
