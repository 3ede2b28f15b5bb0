// The command-line arguments that name folders to scan at start-up.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qf {

// The arguments that name existing folders (links followed), in order.
std::vector<std::filesystem::path> existing_dir_args(const std::vector<std::string>& args);

}  // namespace qf
