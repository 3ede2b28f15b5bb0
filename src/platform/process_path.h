#pragma once

#include <filesystem>
#include <optional>

namespace qf {

// The running executable's path (/proc/self/exe, without a trailing " (deleted)").
std::optional<std::filesystem::path> current_exe_path();

}  // namespace qf
