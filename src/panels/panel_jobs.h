// The panel's two walks over the shown tree, each inside the frame on small trees and on a
// worker on large ones: the search for names, and the details of the focus. A walk whose
// query, focus or size tables changed is cancelled and its late answer dropped.
#pragma once

#include <cstdint>

#include "panels/panel_context.h"

namespace qf {

// Forgets the hover and the search when another scan or a replaced tree is shown: node
// indices of the old tree would name other nodes of the new one. Returns true when it did.
bool forget_old_tree(PanelContext& c);

// Brings `details_cache` to the focus and the current size tables: at once on small subtrees,
// else from a worker, while the details show the tree's own counts meanwhile.
void refresh_details_cache(PanelContext& c);

// True when the cache describes `node` under the current size tables.
bool details_cache_valid(const PanelsState& panels, std::uint32_t node, std::uint64_t generation);

// The search step of the frame: waits 0.15 s after the last keystroke, then walks the tree
// (on a worker for large trees) and keeps the 200 largest matches; a cleared query, another
// generation or Enter searches without waiting.
void update_search(PanelContext& c, double now);

// True while the shown results do not belong to the query yet.
bool search_pending(const SearchState& search);

// Empties the query, the results and the text they were searched for, and stops a walk.
void clear_search(SearchState& search);

}  // namespace qf
