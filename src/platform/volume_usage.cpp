/*
 * Reads a volume's usage through statvfs, directly or under a time limit, and reports failures as
 * errors.
 */
#include "platform/volume_usage.h"

#include <sys/statvfs.h>

#include <cerrno>

#include "platform/bounded_call.h"

namespace qf {

Result<VolumeUsage> volume_usage(const std::filesystem::path& path) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) return std::unexpected(error_from_errno(errno));
    const std::uint64_t unit = info.f_frsize;
    VolumeUsage usage;
    usage.total = static_cast<std::uint64_t>(info.f_blocks) * unit;
    // Blocks reserved from the user count as neither free nor used: with 100 blocks, f_bfree 30
    // and f_bavail 25, used is 70 and free 25.
    usage.free = static_cast<std::uint64_t>(info.f_bavail) * unit;
    usage.used = static_cast<std::uint64_t>(info.f_blocks - info.f_bfree) * unit;
    return usage;
}

Result<VolumeUsage> volume_usage_within(const std::filesystem::path& path, std::chrono::milliseconds limit) {
    auto answer = call_within<Result<VolumeUsage>>("scan-io", limit, [path] { return volume_usage(path); });
    // A statvfs error arrives inside the answer and is passed on unchanged.
    if (answer) return std::move(*answer);
    return std::unexpected(make_error(ErrorKind::TimedOut, "the disk stopped responding"));
}

}  // namespace qf
