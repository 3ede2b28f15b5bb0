/*
 * Packs a dragged node with its scan's identity and checks both again at the drop.
 */
#include "core/drag_payload.h"

#include <cstring>

#include "core/scan_record.h"

namespace qf {

NodeDragPayload node_drag_payload(const ScanRecord& scan, std::uint32_t node) {
    return {scan.scan_id, scan.generation, node};
}

std::optional<NodeDragPayload> read_node_payload(const void* data, int size) {
    if (!data || size != static_cast<int>(sizeof(NodeDragPayload))) return std::nullopt;
    NodeDragPayload p;
    // Copied rather than cast, as the toolkit's bytes need not be aligned for the struct.
    std::memcpy(&p, data, sizeof p);
    return p;
}

std::optional<std::uint32_t> dropped_node(const NodeDragPayload& payload, const ScanRecord* shown) {
    if (!shown || !shown->tree) return std::nullopt;
    if (payload.scan_id != shown->scan_id || payload.generation != shown->generation) return std::nullopt;
    // The index came in as raw bytes, so it is checked against the tree before use.
    if (payload.node >= shown->tree->nodes.size()) return std::nullopt;
    return payload.node;
}

}  // namespace qf
