// Size and free space of a mounted volume (statvfs). A network volume whose server is gone
// can hang statvfs for minutes, so it is asked on a thread of its own under a time limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace qf {

struct VolumeSpace {
    std::uint64_t total_bytes = 0;  // f_blocks * f_frsize
    std::uint64_t free_bytes = 0;   // f_bfree * f_frsize: every free byte, reserved ones too
    bool read_only = false;
};

using SpaceQuery = std::function<std::optional<VolumeSpace>(const std::filesystem::path&)>;

// statvfs of `path`; nothing when it fails.
std::optional<VolumeSpace> volume_space(const std::filesystem::path& path);

// `query` of `path` on a "disk-io" thread, waited for at most `limit`; nothing when it does
// not answer in time (the thread is left to finish on its own). When no thread can be
// started the query runs here.
std::optional<VolumeSpace> volume_space_within(const std::filesystem::path& path, std::chrono::milliseconds limit,
                                               SpaceQuery query = volume_space);

}  // namespace qf
