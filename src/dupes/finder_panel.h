// The duplicate finder's cards on its side-panel page: the results (headline, summary, the
// "Queue all" button and the groups card, with the list's requests carried out), the running
// search's progress and the options of the next search.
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

// What the host does after the results were drawn.
struct DupesPanelEffects {
    std::optional<std::string> notice;
    std::optional<std::filesystem::path> reveal_path;
};

// The results of the search of the shown scan; nothing unless `state` belongs to it.
DupesPanelEffects duplicates_panel(DupesState& state, CleanupState& cleanup, std::vector<ScanRecord>& scans,
                                   std::optional<std::size_t> current_scan, const GroupListLook& look,
                                   const RepaintHandle& repaint);

// The stage text and progress fraction of a running search (none while listing and finishing).
struct DupesStage {
    std::string text;
    std::optional<double> fraction;
};
DupesStage dupes_stage(const DupeProgress& progress);

// The running-search card's body; a click on Cancel sets `cancel_requested`.
void dupes_progress_section(const DupesStage& stage, const std::string& title, const std::string& elapsed,
                            const GroupListLook& look, bool& cancel_requested);

// The options card's body: the smallest file size and the packages switch, edited in place,
// and "Search again" when `can_search_again`; its click sets `search_again_requested`.
void dupes_options_section(const std::string& title, std::uint64_t& min_size, bool& include_packages,
                           bool can_search_again, const GroupListLook& look, bool& search_again_requested);

// The closed text of the smallest-size box for `min_size` ("1 MB" for a value not offered).
const char* min_size_label(std::uint64_t min_size);

}  // namespace qf
