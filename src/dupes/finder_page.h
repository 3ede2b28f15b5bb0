// The duplicate finder's page in the side panel: back, title and searched folder, then the
// running search's card or the results, then the options; Back, Cancel and "Search again"
// are carried out after the page is drawn. The "find duplicates" action of the details, which
// reopens the page or starts a search, lives here too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cleanup/cleanup_state.h"
#include "core/scan_record.h"
#include "dupes/dupes_state.h"
#include "dupes/group_list.h"
#include "platform/repaint.h"

namespace qf {

// True when the page takes the panel: it is open, its search belongs to the shown scan and
// no name query is entered.
bool dupes_page_shown(const DupesFinder& finder, const ScanRecord* shown, bool query_entered);

struct DupesPageEffects {
    std::optional<std::string> notice;
    std::optional<std::filesystem::path> reveal_path;
};

// Draws the page into the current panel and applies its clicks.
DupesPageEffects dupes_page(DupesFinder& finder, CleanupState& cleanup, std::vector<ScanRecord>& scans,
                            std::optional<std::size_t> current_scan, const GroupListLook& look,
                            const RepaintHandle& repaint);

// "Find duplicates" on `node` of the shown scan: the same folder with the same options shows
// the search or result already there; anything else starts a new search.
void find_duplicates_action(DupesFinder& finder, const ScanRecord* shown, const RepaintHandle& repaint,
                            std::uint32_t node);

}  // namespace qf
