// The program with its window: the default mode.
#pragma once

#include <string>
#include <vector>

namespace qf {

// Opens the window and runs it until it closes; 0 then, 1 with "Error: ..." on standard error
// when the window cannot start.
int run_window_mode(const std::vector<std::string>& args);

}  // namespace qf
