#pragma once

#include <string>
#include <vector>

namespace qf {

// Runs the headless "--scan" mode; `args` is the argument list without the program name.
// Returns the process exit status.
int run_scan_mode(const std::vector<std::string>& args);

}  // namespace qf
