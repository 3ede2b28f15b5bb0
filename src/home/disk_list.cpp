/*
 * Gives a listing thread the sending end of a new channel and keeps the receiver in
 * home.disk_list_job, whose presence blocks a second start.
 */
#include "home/disk_list.h"

#include "core/scan_workers.h"
#include "home/home_state.h"
#include "platform/repaint.h"

namespace qf {

void refresh_disk_list(HomeState& home, const RepaintHandle& repaint, double now) {
    if (home.disk_list_job) return;
    auto [sender, receiver] = make_channel<std::vector<DiskInfo>>();
    spawn_disk_list(std::move(sender), repaint);
    home.disk_list_job = DiskListJob{std::move(receiver), now};
}

}  // namespace qf
