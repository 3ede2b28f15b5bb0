#include "home/disk_list.h"

#include "app/app.h"
#include "core/scan_workers.h"

namespace qf {

void refresh_disk_list(App& app, double now) {
    if (app.home.disk_list_job) return;
    auto [sender, receiver] = make_channel<std::vector<DiskInfo>>();
    if (!spawn_disk_list(std::move(sender), app.repaint)) return;
    app.home.disk_list_job = DiskListJob{std::move(receiver), now};
}

}  // namespace qf
