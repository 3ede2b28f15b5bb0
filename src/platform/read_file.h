// Reading a whole small file (mount tables, sysfs attributes, downloaded lists) through a
// descriptor opened close-on-exec, so a program started meanwhile never inherits it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "platform/error.h"

namespace qf {

// The file's bytes; a file longer than `max_bytes` fails with EFBIG's error.
Result<std::string> read_whole_file(const std::filesystem::path& path,
                                    std::uint64_t max_bytes = std::numeric_limits<std::uint64_t>::max());

}  // namespace qf
