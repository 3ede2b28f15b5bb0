// The search face of the side panel: title, status line, note, and the result rows.
#pragma once

#include <string>

#include "panels/panel_context.h"
#include "panels/side_lists.h"

namespace qf {

struct ScanRecord;

// The status line: "Searching…" while the results do not belong to the query yet, else the
// number of matches ("200+" only when more than 200 matched), else why there are none.
std::string search_status(const SearchState& search, bool filter_active);

void search_view(PanelContext& c, const ScanRecord& record, bool filter_active, ListActions& actions);

}  // namespace qf
