// The cleanup panel floating over the chart's bottom-right corner: the shown scan's queue
// (size and count), the drop zone for dragged nodes, the review button, the progress of a
// running move and the link that puts the last move back; and the home screen's cleanup card
// pieces (its header and one row per scan with a queue). Both only read and request: the
// caller carries the requests out after drawing.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cleanup/cleanup_look.h"
#include "cleanup/cleanup_state.h"
#include "core/drag_payload.h"
#include "core/scan_record.h"
#include "core/size_view.h"

namespace qf {

inline constexpr float CLEANUP_PANEL_WIDTH = 260;  // points
inline constexpr float CLEANUP_PANEL_INSET = 10;   // points from the chart's corner

// What the panel shows this frame, read from the state.
struct CleanupPanelFacts {
    std::size_t queued = 0;             // the shown scan's queue length
    std::uint64_t queued_bytes = 0;     // the sum of the queued nodes' unfiltered sizes
    std::uint64_t elsewhere = 0;        // queued in the other open scans
    std::optional<std::uint64_t> done;  // a move runs: items handled
    std::uint64_t total = 0;            // a move runs: items handed to it
    bool busy = false;                  // a move or a put-back runs
    std::optional<std::size_t> put_back_count;  // the last undo entry is this scan's move
    bool dragging = false;              // a node is being dragged
    bool checking = false;              // an item asked for waits for its protection check
    std::optional<std::string> waiting_for;  // a move runs and this item has not answered for a while
};

// How long the move may be at one item before the panel names the item it waits for.
inline constexpr std::chrono::milliseconds MOVE_WAIT_NAMED_AFTER{3000};

struct CleanupPanelRequests {
    bool clear = false;
    bool review = false;  // set `confirm_open`
    bool put_back = false;
    std::optional<NodeDragPayload> dropped;
    bool relayout = false;  // the panel's size changes: draw another frame
    bool animating = false;  // a spinner turns: draw again soon
};

CleanupPanelFacts cleanup_panel_facts(const CleanupState& state, const std::vector<ScanRecord>& scans,
                                      std::size_t shown, SizeView total_sizes, bool dragging,
                                      std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

// Draws the panel with its bottom-right corner 10 points inside (right, bottom).
CleanupPanelRequests cleanup_panel(const CleanupPanelFacts& facts, const CleanupLook& look, float right,
                                   float bottom);

// One row of the home cleanup card: an open scan with a queue.
struct CleanupCardRow {
    std::string name;
    std::size_t scan_index = 0;
    std::size_t count = 0;
    std::uint64_t bytes = 0;
};

// The card's header row: title, item count and total size, `width` pixels wide.
void cleanup_card_header(std::uint64_t count, std::uint64_t bytes, const CleanupLook& look, float width);

// One card row; a click of its review or clear button puts its scan index into the slot.
// `width` pixels wide.
void cleanup_card_row(const CleanupCardRow& row, bool busy, const CleanupLook& look, float width,
                      std::optional<std::size_t>& review_queue, std::optional<std::size_t>& clear_queue);

}  // namespace qf
