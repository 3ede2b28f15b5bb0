// SHA-256 of a file, read as a stream so a large package never sits in memory whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/error.h"

namespace qf {

// 64 lower-case hexadecimal digits. A file longer than `max_bytes` fails with EFBIG's error.
Result<std::string> sha256_file_hex(const std::filesystem::path& file, std::uint64_t max_bytes);

}  // namespace qf
