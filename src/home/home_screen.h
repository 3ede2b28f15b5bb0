// The home screen: the disks with their usage or preview rings, the recent folders with
// theirs, the scan button for the ticked cards; and the panel around it that chooses between
// the home and the progress screen and keeps the disk listing fresh.
#pragma once

#include <string>

#include "core/scan_lookup.h"
#include "core/tree.h"
#include "home/home_requests.h"

namespace qf {

struct HomeContext;

inline constexpr double DISK_RELIST_INTERVAL_SECS = 4.0;

// "scanned · 12.3 GB in 45,678 files · 4.2s": the root's size and files and the scan's time.
std::string scanned_size_line(const ScanTree& tree);

// The size line of a card covered by an open scan: its own scan's line, or "from previous
// scan · size in files" of the enclosing scan's node.
std::string card_size_line(const ScanMatch& match);

// The covering scan of each recent folder, found again only when the recent folders or the
// open scans (ids and trees) changed.
const std::vector<std::optional<ScanMatch>>& recent_folder_matches(HomeState& home,
                                                                    const std::vector<std::filesystem::path>& recent);

// The home screen's blocks in a column `width` pixels wide at the cursor; what the cards
// asked for comes back to be carried out after drawing.
HomeRequests home_screen(HomeContext& ctx, float width, double now);

// The central area while the rings page is not shown: starts a disk listing every 4 s while
// nothing scans or lists, and draws the progress screen of the foreground scan or else the
// home screen in a centred column of a scroll area. Returns the home screen's requests.
HomeRequests home_panel(HomeContext& ctx, double now);

}  // namespace qf
