// What a click, a secondary click or a drag on the chart refers to, from the hover target.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/tree.h"
#include "rings/ring_layout.h"
#include "rings/sunburst_geometry.h"

namespace qf {

struct ViewState;

struct ChartClick {
    bool up = false;                      // the centre: one level up
    std::optional<std::uint32_t> zoom;    // folder to zoom to
    std::optional<std::uint32_t> select;  // file-like node to select after the zoom
};

// A folder segment zooms to it; a file, lump or space segment zooms to its folder and
// selects it; a files or small-items segment zooms to its folder; the centre goes up. A band
// item acts like a segment of its node: a folder zooms to it, anything else zooms to its
// parent in the tree and selects it.
ChartClick click_action(const HoverTarget& hover, std::span<const RingSegment> segments,
                        const std::vector<TreeNode>& nodes);

// The node a context menu opened there refers to: the centre is the layout's focus, a
// grouped segment its folder, a band item its node.
std::optional<std::uint32_t> menu_target_of(const HoverTarget& hover, std::span<const RingSegment> segments,
                                            std::uint32_t layout_focus);

// The node a drag started there would carry; grouped segments carry nothing, a band item
// its node.
std::optional<std::uint32_t> drag_source_of(const HoverTarget& hover, std::span<const RingSegment> segments,
                                            std::uint32_t layout_focus);

// Once the zoom and the grow-in are over, the layout is made from the focus alone again.
// Returns true when the layout root moved back.
bool settle_layout_root(ViewState& view, float intro, bool zoom_running);

}  // namespace qf
