// The rings page's keyboard shortcuts: Ctrl+F puts the keyboard in the search box, Ctrl+Z
// takes back the last cleanup step, Ctrl+[ goes back, Ctrl+R rescans the focus, the cleanup
// shortcut hands the chart's selection to the cleanup queue, and plain arrows, Enter, Escape
// (which empties the search first) and Backspace move the chart's highlight and the folder
// levels. While a text field has the keyboard, only Ctrl+F of these acts. Only while the rings page shows and no modal
// window is open; the first row whose key was pressed acts, the rest wait for a later frame.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "rings/ring_layout.h"

namespace qf {

struct ChartContext;

// What the table asks of actions it does not own.
struct PageShortcutRequests {
    std::optional<std::uint32_t> queue_node;  // the cleanup shortcut with a selection: queue this node
    bool undo = false;                         // Ctrl+Z: take back the last cleanup step
    std::optional<std::uint32_t> rescan_node;  // Ctrl+R with no rescan running: rescan this folder
};

// The node of every entry of kind Node, in order; Files entries are skipped.
std::vector<std::uint32_t> collect_child_ids(std::vector<RingEntry> entries);

// Reads this frame's keys and acts on the view. Call after the sizes are refreshed.
PageShortcutRequests rings_page_shortcuts(ChartContext& ctx, double now);

}  // namespace qf
