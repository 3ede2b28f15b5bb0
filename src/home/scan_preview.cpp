/*
 * Works out sizes of a scanned tree with the removed items taken off, and builds the small preview
 * ring from them. The tree keeps its recorded sizes, so removals are subtracted on each
 * calculation from the marks in scan.removed. build_preview_ring gets its child sizes from
 * child_sizes_without_removed, lays the children out largest first and ends with one segment for
 * the small ones. The two cached entry points recalculate when the tree, the generation or another
 * compared input differs, so a change to the removed marks is noticed only if scan.generation
 * changes with it.
 */
#include "home/scan_preview.h"

#include <algorithm>

#include "core/tree_query.h"
#include "rings/palette.h"
#include "rings/ring_layout.h"
#include "settings/node_label.h"
#include "settings/text_lookup.h"

namespace qf {
namespace {

// Entries past this many, or below MIN_SHARE of the ring (0.4 percent), are merged into the small
// items segment.
constexpr std::size_t MAX_ITEM_SEGMENTS = 24;
constexpr float MIN_SHARE = 0.004f;

std::uint32_t packed(Color32 c) { return to_imgui(c); }

}  // namespace

// Walks up from each marked node to find whether it lies under the wanted node and through which
// direct child. Example: a node of 100 has a child of 60, and a removed file of 20 lies inside
// that child; the result is 80 for the node and 40 for the child.
ChildSizes child_sizes_without_removed(const ScanRecord& scan, std::uint32_t node) {
    const std::vector<TreeNode>& nodes = scan.tree->nodes;
    const TreeNode& n = nodes[node];
    ChildSizes out;
    out.node = n.size;
    out.children.reserve(n.child_count);
    // The children of a node are consecutive in the node list, starting at first_child.
    for (std::uint32_t i = 0; i < n.child_count; ++i) out.children.push_back(nodes[n.first_child + i].size);
    const std::vector<std::uint8_t>& removed = scan.removed;
    auto it = std::find_if(removed.begin(), removed.end(), [](std::uint8_t m) { return m != 0; });
    while (it != removed.end()) {
        const auto r = static_cast<std::uint32_t>(it - removed.begin());
        // Moves on before the tests below, so that their continue can't revisit the same mark.
        it = std::find_if(it + 1, removed.end(), [](std::uint8_t m) { return m != 0; });
        // Marks are visited in rising index order, so after one beyond the tree no valid one can
        // follow.
        if (r >= nodes.size()) break;
        // Counted once, at the highest removed item of its path; only items below `node` count.
        bool counted_above = false;
        bool below_node = r == node;
        std::uint32_t child = NO_NODE;
        // from trails one step behind up, so on reaching the wanted node it holds the direct child
        // the path came through.
        for (std::uint32_t up = nodes[r].parent, from = r; up != NO_NODE; from = up, up = nodes[up].parent) {
            if (up < removed.size() && removed[up] != 0) counted_above = true;
            if (up == node) {
                below_node = true;
                child = from;
            }
        }
        if (counted_above || !below_node) continue;
        const std::uint64_t size = nodes[r].size;
        // Limited to what is left, so the unsigned size stops at 0 and doesn't wrap.
        out.node -= std::min(out.node, size);
        if (child != NO_NODE) {
            std::uint64_t& c = out.children[child - n.first_child];
            c -= std::min(c, size);
        }
    }
    return out;
}

namespace {

std::uint64_t sum_queued_without_removed(const ScanRecord& scan) {
    const std::vector<TreeNode>& nodes = scan.tree->nodes;
    std::vector<std::uint32_t> queued;
    // Indices outside the tree are dropped, as the sum below uses them unchecked.
    for (const std::uint32_t q : scan.cleanup_queue)
        if (q < nodes.size()) queued.push_back(q);
    std::sort(queued.begin(), queued.end());
    // An item queued twice counts once. The sorted order is also what the binary search below
    // needs.
    queued.erase(std::unique(queued.begin(), queued.end()), queued.end());
    std::uint64_t bytes = 0;
    // A folder and a file inside it that are both queued add both sizes. With 100 and 30 that
    // makes 130, and if the file is removed, the loop below takes 30 off for each of the two,
    // leaving 70.
    for (const std::uint32_t q : queued) bytes += nodes[q].size;
    const auto is_queued = [&](std::uint32_t n) { return std::binary_search(queued.begin(), queued.end(), n); };
    const std::vector<std::uint8_t>& removed = scan.removed;
    for (std::uint32_t r = 0; r < removed.size() && r < nodes.size(); ++r) {
        if (removed[r] == 0) continue;
        // Each removed item is taken from every queued node it lies in (itself included), once
        // per queued node: only the highest removed item below that node counts.
        bool removed_above = false;
        for (std::uint32_t at = r; at != NO_NODE; at = nodes[at].parent) {
            // Tested before the subtraction, so a removed folder on the way up already stops the
            // count at its own level; that folder's own turn in the outer loop subtracts its whole
            // size.
            if (at != r && at < removed.size() && removed[at] != 0) removed_above = true;
            if (!removed_above && is_queued(at)) bytes -= std::min(bytes, nodes[r].size);
        }
    }
    return bytes;
}

}  // namespace

std::uint64_t queued_bytes_without_removed(std::vector<QueuedBytes>& cache, const ScanRecord& scan) {
    if (!scan.tree) return 0;
    for (QueuedBytes& entry : cache) {
        if (entry.scan_id != scan.scan_id) continue;
        // One entry is kept per scan and overwritten when stale. The tree pointer is only compared
        // here, never followed.
        if (entry.tree != scan.tree.get() || entry.generation != scan.generation || entry.queue != scan.cleanup_queue) {
            entry = {scan.scan_id, scan.tree.get(), scan.generation, scan.cleanup_queue, sum_queued_without_removed(scan)};
        }
        return entry.bytes;
    }
    cache.push_back({scan.scan_id, scan.tree.get(), scan.generation, scan.cleanup_queue, sum_queued_without_removed(scan)});
    return cache.back().bytes;
}

PreviewRing build_preview_ring(const ScanRecord& scan, std::uint32_t node, std::uint64_t capacity,
                               const Settings& settings) {
    PreviewRing ring;
    if (!scan.tree || node >= scan.tree->nodes.size()) return ring;
    const std::vector<TreeNode>& nodes = scan.tree->nodes;
    const TreeNode& n = nodes[node];
    const ChildSizes sizes = child_sizes_without_removed(scan, node);
    // A capacity above the folder's size leaves the rest of the ring empty: 400 bytes of a
    // capacity of 1000 cover 0.4 of it. The minimum of 1 avoids dividing by zero.
    ring.total = std::max<std::uint64_t>(std::max(capacity, sizes.node), 1);
    // Colours are placed relative to the folder itself and not the capacity, so the 400 bytes of
    // that example still span the whole colour range.
    const double base = static_cast<double>(std::max<std::uint64_t>(sizes.node, 1));

    // The children as the chart lays them out: files grouped when the folder has enough
    // sub-folders, largest first.
    std::vector<RingEntry> entries;
    const bool group_files = n.folder_children > settings.lump_files_over_dirs;
    RingEntry files{SegmentKind::Files, node, 0, 0};
    for (std::uint32_t i = 0; i < n.child_count; ++i) {
        const std::uint32_t c = n.first_child + i;
        const std::uint64_t size = sizes.children[i];
        if (size == 0) continue;
        if (group_files && (nodes[c].kind == NodeKind::File || nodes[c].kind == NodeKind::Lump)) {
            files.size += size;
            // Adds the node's own files figure and not 1, as the label shows this count.
            files.count += nodes[c].files;
        } else {
            entries.push_back({SegmentKind::Node, c, 0, size});
        }
    }
    if (files.count != 0) entries.push_back(files);
    // Stable, so children of equal size keep their tree order, and the grouped files come after
    // children of the same size.
    std::stable_sort(entries.begin(), entries.end(), [](const RingEntry& a, const RingEntry& b) { return a.size > b.size; });

    const double total = static_cast<double>(ring.total);
    std::uint64_t cursor = 0, small_size = 0, small_count = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RingEntry& e = entries[i];
        // The largest entry is shown whatever its share. With a total of 1000, a second entry of 5
        // is shown and one of 3 is not. As sizes only fall from here, the entries left out form
        // one unbroken run at the end.
        const bool shown = i < MAX_ITEM_SEGMENTS && (i == 0 || static_cast<double>(e.size) / total >= MIN_SHARE);
        if (!shown) {
            small_size += e.size;
            // Grouped files count as the number of files they hold, any other entry as one.
            small_count += e.kind == SegmentKind::Files ? e.count : 1;
            cursor += e.size;
            continue;
        }
        PreviewSegment seg;
        seg.size = e.size;
        // Divided as doubles and narrowed last, since large byte counts would lose precision as
        // floats. One entry's end and the next one's start come from the same sum, so they meet
        // exactly.
        seg.start = static_cast<float>(static_cast<double>(cursor) / total);
        seg.end = static_cast<float>(static_cast<double>(cursor + e.size) / total);
        seg.color = packed(node_color(nodes, settings.palette, 0.0, 0.0f, e.kind, e.node,
                                      static_cast<float>(static_cast<double>(cursor) / base),
                                      static_cast<float>(static_cast<double>(cursor + e.size) / base)));
        if (e.kind == SegmentKind::Node) {
            seg.label = node_label(nodes, e.node);
            const NodeKind kind = nodes[e.node].kind;
            // Set for containers only; ring_widget passes this value on when the segment is
            // clicked.
            if (is_container(kind)) seg.folder_node = e.node;
            seg.is_node = is_container(kind) || kind == NodeKind::File;
        } else {
            seg.label = tr_plural("scan.files", e.count);
        }
        ring.segments.push_back(std::move(seg));
        cursor += e.size;
    }
    if (small_size > 0) {
        PreviewSegment seg;
        seg.label = tr_plural("sunburst.small_items", small_count);
        seg.color = packed(node_color(nodes, settings.palette, 0.0, 0.0f, SegmentKind::SmallItems, node, 0.0f, 1.0f));
        seg.size = small_size;
        // The cursor has already passed the small entries, so their run is the last small_size
        // bytes: with a total of 1000, a cursor of 400 and 10 small bytes it covers 0.39 to 0.40.
        seg.start = static_cast<float>(static_cast<double>(cursor - small_size) / total);
        seg.end = static_cast<float>(static_cast<double>(cursor) / total);
        ring.segments.push_back(std::move(seg));
    }
    return ring;
}

// The returned reference points into the cache, so a later call that adds an entry, or
// drop_closed_previews, can invalidate it.
const PreviewRing& scan_preview_ring(std::vector<PreviewEntry>& cache, const ScanRecord& scan, std::uint32_t node,
                                     std::uint64_t capacity, const Settings& settings) {
    const auto palette = static_cast<std::uint8_t>(settings.palette);
    for (PreviewEntry& entry : cache) {
        // These three fields identify an entry, so another capacity for the same node adds a
        // second one. The fields compared below only decide whether the ring is rebuilt in place.
        if (entry.scan_id != scan.scan_id || entry.node != node || entry.capacity != capacity) continue;
        if (entry.tree != scan.tree.get() || entry.generation != scan.generation || entry.palette != palette ||
            entry.lump != settings.lump_files_over_dirs) {
            entry.ring = build_preview_ring(scan, node, capacity, settings);
            entry.tree = scan.tree.get();
            entry.generation = scan.generation;
            entry.palette = palette;
            entry.lump = settings.lump_files_over_dirs;
        }
        return entry.ring;
    }
    cache.push_back({scan.scan_id, scan.tree.get(), scan.generation, node, capacity, palette,
                     settings.lump_files_over_dirs, build_preview_ring(scan, node, capacity, settings)});
    return cache.back().ring;
}

// Keeps an entry as long as its scan_id is among the given scans, even if its ring is stale; the
// next lookup refreshes that.
void drop_closed_previews(std::vector<PreviewEntry>& cache, std::span<const ScanRecord> scans) {
    std::erase_if(cache, [&](const PreviewEntry& entry) {
        return std::none_of(scans.begin(), scans.end(), [&](const ScanRecord& s) { return s.scan_id == entry.scan_id; });
    });
}

// Returns up to three pointers into ring.segments, so the ring must outlive them and its segments
// must not be changed meanwhile. Grouped files and small items are passed over because they don't
// stand for a single node.
std::vector<const PreviewSegment*> biggest_segments(const PreviewRing& ring) {
    std::vector<const PreviewSegment*> out;
    for (const PreviewSegment& seg : ring.segments) {
        if (seg.is_node) out.push_back(&seg);
    }
    std::stable_sort(out.begin(), out.end(), [](const PreviewSegment* a, const PreviewSegment* b) { return a->size > b->size; });
    if (out.size() > 3) out.resize(3);
    return out;
}

}  // namespace qf
