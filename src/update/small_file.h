// Reading a small file whole, with a limit on its size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/error.h"

namespace qf {

// The file's bytes; a file longer than `max_bytes` fails with EFBIG's error.
Result<std::string> read_small_file(const std::filesystem::path& file, std::uint64_t max_bytes);

}  // namespace qf
