#pragma once

#include <string>
#include <vector>

namespace qf {

// Runs the headless "--render-icon" mode; `args` is the argument list without the program name.
// Returns the process exit status.
int run_render_icon_mode(const std::vector<std::string>& args);

}  // namespace qf
