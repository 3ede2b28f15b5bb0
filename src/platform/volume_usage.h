// Total, free and used bytes of the volume that holds a path (statvfs). On a network mount
// the call may hang, so it can run on a "scan-io" thread under a time limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>

#include "platform/error.h"

namespace qf {

struct VolumeUsage {
    std::uint64_t total = 0;  // f_blocks * f_frsize
    std::uint64_t free = 0;   // f_bavail * f_frsize (what the user may still write)
    std::uint64_t used = 0;   // (f_blocks - f_bfree) * f_frsize
};

Result<VolumeUsage> volume_usage(const std::filesystem::path& path);

// The same, waited for at most `limit`; a call that does not return in time gives an error
// of kind TimedOut and is left to finish on its own thread. When no thread can be started
// the call runs here.
Result<VolumeUsage> volume_usage_within(const std::filesystem::path& path, std::chrono::milliseconds limit);

}  // namespace qf
