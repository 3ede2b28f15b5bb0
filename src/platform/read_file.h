// Reading a whole small file (mount tables, sysfs attributes) through a descriptor opened
// close-on-exec, so a program started meanwhile never inherits it.
#pragma once

#include <filesystem>
#include <string>

#include "platform/error.h"

namespace qf {

Result<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace qf
