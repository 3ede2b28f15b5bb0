// How paths are shown to the user.
#pragma once

#include <filesystem>
#include <string>

namespace qf {

// The text shown for a path: "~" for the home folder (HOME), "~/" and the rest for a path
// inside it, the path itself otherwise; bytes that are not UTF-8 become U+FFFD.
std::string display_path(const std::filesystem::path& path);

}  // namespace qf
