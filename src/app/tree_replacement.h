// Installing a rebuilt tree in an open scan. Node indices change with every build, so every
// piece of state that names nodes of the old tree follows them to the new tree by path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/tree.h"

namespace qf {

struct App;

// Swaps the tree of `scans[index]` for `tree` and carries over the removed marks (marks set
// or cleared while the job that built `tree` ran, against `flags_at_start`), the cleanup
// queue, the scan's undo entries and, when the scan is shown, the focus, selection and
// history. Items put back while the job ran and missing from `tree` get a silent refresh.
// The scan keeps its id; its generation goes up. `index` must be valid.
void replace_scan_tree(App& app, std::size_t index, ScanTree tree, const std::vector<std::uint8_t>& flags_at_start);

}  // namespace qf
