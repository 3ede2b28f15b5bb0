/*
 * Ties a dragged node to the scan it came from and gives the index back at the drop only if that
 * same scan is still shown.
 */
#include "rings/drag_payload.h"

#include <cstring>

#include "core/scan_record.h"

namespace qf {

ChartDragPayload chart_drag_payload(const ScanRecord& scan, std::uint32_t node) {
    return {scan.scan_id, scan.generation, node};
}

std::optional<ChartDragPayload> read_chart_payload(const void* data, int size) {
    if (!data || size != static_cast<int>(sizeof(ChartDragPayload))) return std::nullopt;
    ChartDragPayload p;
    // Copied instead of cast, as the raw buffer need not be aligned for the struct.
    std::memcpy(&p, data, sizeof p);
    return p;
}

std::optional<std::uint32_t> dropped_node(const ChartDragPayload& payload, const ScanRecord* shown) {
    if (!shown || !shown->tree) return std::nullopt;
    // A node index means something only within one generation of one scan; after a change it could
    // name another node.
    if (payload.scan_id != shown->scan_id || payload.generation != shown->generation) return std::nullopt;
    if (payload.node >= shown->tree->nodes.size()) return std::nullopt;
    return payload.node;
}

}  // namespace qf
