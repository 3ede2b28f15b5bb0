// What a drag of a tree node carries, wherever it starts (the chart, the side panel's lists,
// the duplicate list). A bare node index would name a node of whatever tree is shown when the
// drop lands, and a scan may finish or be replaced in between; so the payload names the scan
// and the state of its tree, and a drop that no longer matches does nothing.
#pragma once

#include <cstdint>
#include <optional>

namespace qf {

struct ScanRecord;

// The type name of the toolkit's drag-and-drop payload.
inline constexpr const char* NODE_DRAG_PAYLOAD = "quenfarl.node";

struct NodeDragPayload {
    std::uint64_t scan_id = 0;
    std::uint64_t generation = 0;
    std::uint32_t node = 0;
};

// The payload for `node` of the shown scan `scan`.
NodeDragPayload node_drag_payload(const ScanRecord& scan, std::uint32_t node);

// The payload read back from the toolkit's bytes; none when the size is not a payload's.
std::optional<NodeDragPayload> read_node_payload(const void* data, int size);

// The node a drop of `payload` on the scan `shown` (null when none is shown) stands for:
// only when it is the same scan in the same state and the node lies in its tree.
std::optional<std::uint32_t> dropped_node(const NodeDragPayload& payload, const ScanRecord* shown);

}  // namespace qf
