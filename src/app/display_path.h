// How paths are shown and how command-line folders are picked up.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qf {

// The text shown for a path: "~" for the home folder, "~/" and the rest for a path inside it,
// the path itself otherwise; bytes that are not UTF-8 become U+FFFD.
std::string display_path(const std::filesystem::path& path);

// The arguments that name existing folders (links followed), in order.
std::vector<std::filesystem::path> existing_dir_args(const std::vector<std::string>& args);

}  // namespace qf
