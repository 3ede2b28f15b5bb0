// Keeps the chart's cached layout in step with the view, rebuilding it only when a value it
// was built from changed.
#pragma once

#include <vector>

#include "rings/layout_cache.h"

namespace qf {

struct ViewState;
struct ScanRecord;
struct Settings;

// The key of the current view: focus, layout root, clamped ring count, lump threshold,
// smallest angle, filter generation and the scan record's id and generation.
LayoutKey current_layout_key(const ViewState& view, const ScanRecord& record, const Settings& settings);

// Rebuilds the layout of the current scan when its key changed; returns true when it did.
// A changed lump threshold puts the view at the focus's pose without animation. Nothing
// happens without a current scan.
bool refresh_layout_cache(ViewState& view, const std::vector<ScanRecord>& scans, const Settings& settings);

}  // namespace qf
