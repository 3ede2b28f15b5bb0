// A path with every link, "." and ".." resolved, as the system resolves it now.
#pragma once

#include <filesystem>
#include <optional>

namespace qf {

// realpath(3) of `path`; nothing when any part of it does not exist or cannot be read.
std::optional<std::filesystem::path> real_path(const std::filesystem::path& path);

}  // namespace qf
