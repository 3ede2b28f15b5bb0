// The ring layout: which children of a node get a segment of their own, which files are
// drawn as one segment, which narrow items are gathered at the end of their parent's range,
// and where every node sits on the full circle (0.0 to 1.0, the root spans all of it).
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/size_view.h"
#include "core/tree.h"

namespace qf {

struct Settings;

enum class SegmentKind : std::uint32_t {
    Node = 0,        // one tree node on its own
    Files = 1,       // a folder's files and "smaller files" lumps drawn as one segment
    SmallItems = 2,  // items too narrow to draw, gathered into one segment
};

// One shown child of a node.
struct RingEntry {
    SegmentKind kind = SegmentKind::Node;
    std::uint32_t node = NO_NODE;  // Node: the child; Files: the folder whose files these are
    std::uint64_t count = 0;       // Files: summed file counts of the grouped children
    std::uint64_t size = 0;        // filtered bytes
};

struct RingSegment {
    SegmentKind kind = SegmentKind::Node;
    std::uint32_t node = NO_NODE;  // Node only
    std::uint64_t count = 0;       // Files: files; SmallItems: gathered items
    double start = 0.0;
    double end = 0.0;
    std::uint64_t size = 0;
    std::uint32_t parent = NO_NODE;  // the node whose ring of children holds this segment
    std::uint32_t depth = 0;         // depth of `parent` + 1; the root has depth 0
    friend bool operator==(const RingSegment&, const RingSegment&) = default;
};

// The state of one layout run. The nodes and sizes are borrowed for the run only.
struct RingLayout {
    std::vector<std::uint32_t> focus_path;  // root .. focus
    std::vector<RingSegment> segments;      // depth-first
    const std::vector<TreeNode>* nodes = nullptr;
    SizeView sizes;
    double min_span_focus = 0.0;
    double min_span_other = 0.0;
    std::uint32_t lump_threshold = 0;
    std::uint32_t focus = 0;
    std::uint32_t depth_limit = 0;
};

// The shown children of `node` grouped and sorted, largest first (stable).
std::vector<RingEntry> layout_children(const std::vector<TreeNode>& nodes, SizeView sizes,
                                       std::uint32_t node, std::uint32_t lump_threshold);

// The exact (start, end) of every node of `path` (root first, each the parent of the next),
// computed in one walk down the path. A node not shown on its own gets zero width at the
// end of its parent's range.
std::vector<std::pair<double, double>> path_spans(const std::vector<TreeNode>& nodes,
                                                  SizeView sizes,
                                                  std::span<const std::uint32_t> path,
                                                  std::uint32_t lump_threshold);

// The (start, end) of `node` on the full circle.
std::pair<double, double> node_span(const std::vector<TreeNode>& nodes, SizeView sizes,
                                    std::uint32_t node, std::uint32_t lump_threshold);

// Appends the segments of `node`'s children laid out inside [start, end], and theirs below
// them, depth first. `depth` is the depth of `node`; `in_focus` whether `node` is the focus
// or lies below it. Walks with an explicit stack, so deep trees cost no call depth.
void layout_subtree(RingLayout& layout, std::uint32_t node, double start, double end, std::uint32_t depth,
                    bool in_focus);

// The number of ancestors of `node` (0 for the root).
std::uint32_t node_depth(const std::vector<TreeNode>& nodes, std::uint32_t node);

// The layout of a view: rings of `focus` laid out from `layout_root` (the focus or one of its
// ancestors) with the ring count, lump threshold and smallest angle of `settings`. The ring
// count is clamped to the settings window's range and the depth limit saturates.
std::vector<RingSegment> build_view_layout(const std::vector<TreeNode>& nodes,
                                           SizeView sizes, std::uint32_t focus,
                                           std::uint32_t layout_root, const Settings& settings);

}  // namespace qf
