/*
 * Turns statvfs block counts into bytes, either directly or on a detached thread that sends its
 * answer back through a channel.
 */
#include "platform/volume_space.h"

#include <sys/statvfs.h>

#include "platform/channel.h"
#include "platform/thread.h"

namespace qf {

std::optional<VolumeSpace> volume_space(const std::filesystem::path& path) {
    struct statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0) return std::nullopt;
    // Block counts are in units of f_frsize; f_bsize stands in when that is 0.
    const std::uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    return VolumeSpace{static_cast<std::uint64_t>(st.f_blocks) * unit, static_cast<std::uint64_t>(st.f_bfree) * unit,
                       (st.f_flag & ST_RDONLY) != 0};
}

std::optional<VolumeSpace> volume_space_within(const std::filesystem::path& path, std::chrono::milliseconds limit,
                                               SpaceQuery query) {
    auto [tx, rx] = make_channel<std::optional<VolumeSpace>>();
    // Path and query are captured by copy because the thread may outlive this call.
    const bool started = spawn_detached("disk-io", [path, query, tx = std::move(tx)]() mutable {
        (void)tx.send(query(path));
    });
    // Without a thread, `limit` does not apply.
    if (!started) return query(path);
    auto answer = rx.recv_for(limit);
    if (!answer) return std::nullopt;
    return *answer;
}

}  // namespace qf
