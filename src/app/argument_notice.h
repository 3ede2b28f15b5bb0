// Command-line arguments that name no folder: the window says which, and why, instead of
// opening empty without a word.
#pragma once

#include <string>
#include <vector>

namespace qf {

// For each argument that does not exist or is not a folder (links followed), the sentence that
// names it, in the current language. Called once at start, never inside a frame.
std::vector<std::string> argument_problems(const std::vector<std::string>& args);

}  // namespace qf
