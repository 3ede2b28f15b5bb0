/*
 * Places tree nodes as ranges on the full circle, each child taking a share of its parent's range
 * by filtered size. build_view_layout finds the focus path and its spans, derives the width
 * thresholds and depth limit from them, and hands a RingLayout to layout_subtree. That walk opens
 * one LayoutFrame per node through open_frame, which takes its sorted entries from
 * layout_children, and appends finished segments to the shared layout. Sizes of 0 are left out
 * throughout.
 */
#include "rings/ring_layout.h"

#include <algorithm>
#include <cmath>

#include "core/tree_query.h"
#include "rings/chart_settings.h"
#include "settings/settings.h"

namespace qf {

namespace {

bool is_file_like(NodeKind kind) { return kind == NodeKind::File || kind == NodeKind::Lump; }

// A node that records no files still counts as one item, so a gathered segment never reports 0.
std::uint64_t shown_count(const TreeNode& n) { return std::max<std::uint64_t>(n.files, 1); }

// One node whose children are being laid out: the loop state of one level of the walk.
struct LayoutFrame {
    std::vector<RingEntry> entries;
    // Index of the next entry to place; the walk resumes here after a child's frame has been
    // finished.
    std::size_t next = 0;
    std::uint32_t node = NO_NODE;
    double start = 0.0;
    double end = 0.0;
    // Where the next segment starts. Gathered entries do not move it, so the space they leave
    // stays free at the end of the range.
    double cursor = 0.0;
    // Entries narrower than this are gathered instead of drawn.
    double min_span = 0.0;
    std::uint64_t node_size = 0;
    std::uint64_t gathered_count = 0;
    std::uint64_t gathered_size = 0;
    std::uint32_t depth = 0;
    bool in_focus = false;
};

bool on_path(const RingLayout& layout, std::uint32_t node) {
    return std::find(layout.focus_path.begin(), layout.focus_path.end(), node) != layout.focus_path.end();
}

// Steps 1 and 2 of laying out a node: returns false when nothing (or only a collapsed
// folder's one segment) is to be laid out below it.
bool open_frame(RingLayout& layout, LayoutFrame& frame, std::uint32_t node, double start, double end,
                std::uint32_t depth, bool in_focus) {
    const auto& nodes = *layout.nodes;
    // The children would lie at depth + 1, so that is what the limit is compared with: with a
    // limit of 5 a node at depth 4 is opened and one at depth 5 is not. The second test is needed
    // because a saturated limit would let UINT32_MAX through and depth + 1 would wrap to 0.
    if (saturating_add(depth, 1) > layout.depth_limit || depth == UINT32_MAX) return false;
    const std::uint64_t size = layout.sizes[node];
    // This also keeps `node_size` above 0, which layout_subtree divides by.
    if (size == 0) return false;
    const TreeNode& n = node_at(nodes, node);
    // A folder holding no subfolders gets a single Files segment across its whole range instead of
    // one per file. The focus and its ancestors are exempt, so zooming into such a folder shows
    // the files one by one.
    if (n.folder_children == 0 && node != layout.focus && !on_path(layout, node)) {
        std::uint64_t sum = 0;
        for (std::uint32_t i = 0; i < n.child_count; ++i) {
            const std::uint32_t c = n.first_child + i;
            if (layout.sizes[c] > 0) sum += shown_count(nodes[c]);
        }
        if (n.child_count == 0 || sum == 0) return false;
        layout.segments.push_back({SegmentKind::Files, NO_NODE, sum, start, end, size, node, depth + 1});
        return false;
    }
    frame.entries = layout_children(nodes, layout.sizes, node, layout.lump_threshold);
    frame.next = 0;
    frame.node = node;
    frame.start = start;
    frame.end = end;
    frame.cursor = start;
    // The width limit inside the focus is scaled to the focus, the one outside it to the layout
    // root.
    frame.min_span = in_focus ? layout.min_span_focus : layout.min_span_other;
    frame.node_size = size;
    frame.gathered_count = 0;
    frame.gathered_size = 0;
    frame.depth = depth;
    frame.in_focus = in_focus;
    return true;
}

}  // namespace

std::vector<RingEntry> layout_children(const std::vector<TreeNode>& nodes, SizeView sizes,
                                       std::uint32_t node, std::uint32_t lump_threshold) {
    const TreeNode& n = node_at(nodes, node);
    std::vector<RingEntry> entries;
    entries.reserve(n.child_count + 1);
    // Grouping starts only above the threshold: with a threshold of 3, a folder with three
    // subfolders keeps its files apart and one with four groups them.
    const bool group_files = n.folder_children > lump_threshold;
    std::uint64_t file_size = 0, file_count = 0;
    for (std::uint32_t i = 0; i < n.child_count; ++i) {
        const std::uint32_t c = n.first_child + i;
        const std::uint64_t size = sizes[c];
        if (size == 0) continue;
        if (group_files && is_file_like(nodes[c].kind)) {
            file_size += size;
            file_count += nodes[c].files;
            continue;
        }
        entries.push_back({SegmentKind::Node, c, 0, size});
    }
    if (group_files && file_count != 0) entries.push_back({SegmentKind::Files, node, file_count, file_size});
    // Descending order puts narrow entries after wide ones, so the gathered ones collect at the
    // end; stability keeps equal sizes in tree order and the layout the same from build to build.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const RingEntry& a, const RingEntry& b) { return a.size > b.size; });
    return entries;
}

std::vector<std::pair<double, double>> path_spans(const std::vector<TreeNode>& nodes,
                                                  SizeView sizes,
                                                  std::span<const std::uint32_t> path,
                                                  std::uint32_t lump_threshold) {
    std::vector<std::pair<double, double>> spans;
    spans.reserve(path.size());
    double start = 0.0, end = 1.0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i > 0) {
            const std::uint32_t parent = path[i - 1], child = path[i];
            // A parent of size 0 has no entries, and the 1 keeps the division defined.
            const std::uint64_t divisor = sizes[parent] == 0 ? 1 : sizes[parent];
            double offset = 0.0;
            bool found = false;
            for (const RingEntry& e : layout_children(nodes, sizes, parent, lump_threshold)) {
                // If the parent spans 0 to 1 with size 100 and its entries are 60, 30 and 10, the
                // child of size 30 gets 0.6 to 0.9, and the next step divides that range in turn.
                const double width = static_cast<double>(e.size) * (end - start) / static_cast<double>(divisor);
                if (e.kind == SegmentKind::Node && e.node == child) {
                    start = start + offset;
                    end = start + width;
                    found = true;
                    break;
                }
                offset += width;
            }
            // The child was filtered out or grouped with the files. The range is now empty, so the
            // nodes further down the path keep zero width at the same place.
            if (!found) start = end;
        }
        spans.emplace_back(start, end);
    }
    return spans;
}

std::pair<double, double> node_span(const std::vector<TreeNode>& nodes, SizeView sizes,
                                    std::uint32_t node, std::uint32_t lump_threshold) {
    const std::vector<std::uint32_t> path = ancestors(nodes, node);
    // The path ends with `node` itself, so the last span is the one asked for.
    return path_spans(nodes, sizes, path, lump_threshold).back();
}

void layout_subtree(RingLayout& layout, std::uint32_t node, double start, double end, std::uint32_t depth,
                    bool in_focus) {
    const auto& nodes = *layout.nodes;
    std::vector<LayoutFrame> stack;
    stack.emplace_back();
    // A false return may already have added the single segment of a folder without subfolders.
    if (!open_frame(layout, stack.back(), node, start, end, depth, in_focus)) return;
    while (!stack.empty()) {
        LayoutFrame& f = stack.back();
        if (f.next == f.entries.size()) {
            if (f.gathered_size > 0) {
                // The gathered segment runs from the cursor to the end of the parent's range;
                // std::max keeps it from ending before it starts when rounding has carried the
                // cursor past that end.
                const double seg_end = std::isnan(f.cursor) ? f.end : std::max(f.cursor, f.end);
                layout.segments.push_back({SegmentKind::SmallItems, NO_NODE, f.gathered_count, f.cursor, seg_end,
                                           f.gathered_size, f.node, f.depth + 1});
            }
            stack.pop_back();
            continue;
        }
        // Copied, and `next` advanced, before a child frame can be pushed, so this frame is ready
        // to resume later.
        const RingEntry e = f.entries[f.next++];
        // In a range from 0.2 to 0.6 with node size 200, an entry of size 50 becomes 0.1 wide.
        const double width = static_cast<double>(e.size) * (f.end - f.start) / static_cast<double>(f.node_size);
        const bool wide = std::isnan(width) || width >= f.min_span;
        // Nodes on the focus path stand however narrow they are, since the walk must pass through
        // them to reach the focus. A Files entry has no such exemption.
        const bool stands = e.kind == SegmentKind::Files ? wide : (wide || on_path(layout, e.node));
        if (!stands) {
            f.gathered_size += e.size;
            // A Files entry brings its summed file count, while a single node counts by its own
            // files, at least 1.
            f.gathered_count += e.kind == SegmentKind::Files ? e.count : shown_count(nodes[e.node]);
            continue;
        }
        const double seg_start = f.cursor, seg_end = f.cursor + width;
        f.cursor = seg_end;
        if (e.kind == SegmentKind::Files) {
            layout.segments.push_back({SegmentKind::Files, NO_NODE, e.count, seg_start, seg_end, e.size, f.node,
                                       f.depth + 1});
            continue;
        }
        layout.segments.push_back({SegmentKind::Node, e.node, 0, seg_start, seg_end, e.size, f.node, f.depth + 1});
        if (!is_container(nodes[e.node].kind)) continue;
        // Once the walk has entered the focus, everything below it keeps the finer limit.
        const bool child_in_focus = f.in_focus || e.node == layout.focus;
        const std::uint32_t child_depth = f.depth + 1;
        LayoutFrame child;
        // `f` may move when the stack grows: everything read from it is copied above.
        if (open_frame(layout, child, e.node, seg_start, seg_end, child_depth, child_in_focus))
            stack.push_back(std::move(child));
    }
}

std::uint32_t node_depth(const std::vector<TreeNode>& nodes, std::uint32_t node) {
    std::uint32_t depth = 0;
    for (std::uint32_t p = node_at(nodes, node).parent; p != NO_NODE; p = nodes[p].parent) ++depth;
    return depth;
}

std::vector<RingSegment> build_view_layout(const std::vector<TreeNode>& nodes,
                                           SizeView sizes, std::uint32_t focus,
                                           std::uint32_t layout_root, const Settings& settings) {
    const std::uint32_t lump = settings.lump_files_over_dirs;
    RingLayout layout;
    layout.nodes = &nodes;
    layout.sizes = sizes;
    layout.focus_path = ancestors(nodes, focus);
    const auto focus_spans = path_spans(nodes, sizes, layout.focus_path, lump);
    // layout_root lies on the focus path, so its span comes from the same walk.
    const auto root_at = std::find(layout.focus_path.begin(), layout.focus_path.end(), layout_root);
    // A layout root that is not on the path falls back to the last entry, the focus itself.
    const std::size_t root_index = root_at == layout.focus_path.end()
                                       ? layout.focus_path.size() - 1
                                       : static_cast<std::size_t>(root_at - layout.focus_path.begin());
    const std::uint32_t start_node = layout.focus_path[root_index];
    const auto span_focus = focus_spans.back();
    const auto span_root = focus_spans[root_index];
    const auto depth_focus = static_cast<std::uint32_t>(layout.focus_path.size() - 1);
    const auto depth_root = static_cast<std::uint32_t>(root_index);
    const double angle = static_cast<double>(settings.min_angle_deg) / 360.0;
    // The smallest angle as a fraction of the circle, never below a millionth; 1.8 degrees gives
    // 0.005.
    const double m = std::isnan(angle) ? 0.000001 : std::max(angle, 0.000001);
    // Scaled by the focus's own span, so the angle holds for the view once the focus fills the
    // circle: with a focus 0.2 wide, 0.005 becomes 0.001.
    layout.min_span_focus = m * (span_focus.second - span_focus.first);
    layout.min_span_other = m * (span_root.second - span_root.first);
    // Rings are counted from the focus, not from the layout root: a focus at depth 2 with three
    // rings gives a limit of 5.
    layout.depth_limit = saturating_add(depth_focus, effective_rings(settings.rings));
    layout.lump_threshold = lump;
    layout.focus = focus;
    layout_subtree(layout, start_node, span_root.first, span_root.second, depth_root, start_node == focus);
    // The explicit move is needed because a member of a local object is not moved implicitly on
    // return.
    return std::move(layout.segments);
}

}  // namespace qf
