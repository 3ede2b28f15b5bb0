/*
 * Copies the disk's name out of the scan record before drawing the banner; a click then requests a
 * rescan of node 0, the scan's root.
 */
#include "app/disconnected_rescan.h"

#include <string>

#include "app/app.h"
#include "app/shell_panels.h"
#include "home/folder_rescan.h"

namespace qf {

void draw_disconnected_banner(App& app, double now) {
    const auto shown = app.view.current_scan;
    if (!shown || *shown >= app.home.scans.size()) return;
    const auto& name = app.home.scans[*shown].disconnected_name;
    if (!name) return;
    const std::string disk = *name;  // the click may replace the record
    if (disconnected_banner(app, disk)) request_rescan(app, 0, now);
}

}  // namespace qf
