/*
 * Maps the hover target under the pointer to the node that a click, a context menu or a drag
 * refers to, and moves the layout root to the focus once movement has ended. The three hover
 * functions change nothing and index `segments` and `nodes` with the target's own indices,
 * unchecked, so the target must belong to the same layout and tree. settle_layout_root alone
 * writes state, in the ViewState it is given.
 */
#include "rings/chart_actions.h"

#include "rings/raise_anim.h"
#include "rings/view_state.h"

namespace qf {

ChartClick click_action(const HoverTarget& hover, std::span<const RingSegment> segments,
                        const std::vector<TreeNode>& nodes) {
    ChartClick click;
    if (hover.kind == HoverKind::Centre) {
        click.up = true;
    } else if (hover.kind == HoverKind::Band) {
        // A band item stands for a tree node wherever it lies below the segment.
        if (is_container(nodes[hover.node].kind)) {
            click.zoom = hover.node;
        } else {
            click.zoom = nodes[hover.node].parent;
            click.select = hover.node;
        }
    } else if (hover.kind == HoverKind::Segment) {
        const RingSegment& s = segments[hover.segment];
        // Any kind but Node goes by `parent` alone; `node` is not read for it.
        if (s.kind != SegmentKind::Node) {
            click.zoom = s.parent;
        } else if (is_container(nodes[s.node].kind)) {
            click.zoom = s.node;
        } else {
            click.zoom = s.parent;
            click.select = s.node;
        }
    }
    return click;
}

std::optional<std::uint32_t> menu_target_of(const HoverTarget& hover, std::span<const RingSegment> segments,
                                            std::uint32_t layout_focus) {
    if (hover.kind == HoverKind::Centre) return layout_focus;
    if (hover.kind == HoverKind::Band) return hover.node;
    if (hover.kind != HoverKind::Segment) return std::nullopt;
    const RingSegment& s = segments[hover.segment];
    return s.kind == SegmentKind::Node ? s.node : s.parent;
}

std::optional<std::uint32_t> drag_source_of(const HoverTarget& hover, std::span<const RingSegment> segments,
                                            std::uint32_t layout_focus) {
    if (hover.kind == HoverKind::Centre) return layout_focus;
    if (hover.kind == HoverKind::Band) return hover.node;
    if (hover.kind != HoverKind::Segment) return std::nullopt;
    const RingSegment& s = segments[hover.segment];
    if (s.kind != SegmentKind::Node) return std::nullopt;
    return s.node;
}

bool settle_layout_root(ViewState& view, float intro, bool zoom_running) {
    // Equal roots return early, so the cache is dropped once per move and not on every idle frame.
    if (intro < INTRO_DONE || zoom_running || view.layout_root == view.focus) return false;
    view.layout_root = view.focus;
    // The cached layout belongs to the old root and must go together with it.
    invalidate(view.layout_cache);
    return true;
}

}  // namespace qf
