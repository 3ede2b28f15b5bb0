#include "cleanup/trash_risk.h"

#include "core/tree_query.h"
#include "settings/text_lookup.h"

namespace qf {

std::vector<RiskyItem> trash_risk(std::span<const std::uint32_t> queue, const ScanRecord& scan,
                                  const TrashSetup& setup) {
    std::vector<RiskyItem> out;
    for (const std::uint32_t node : queue) {
        const auto path = node_path(scan.tree->nodes, node);
        if (!path) continue;
        const auto unavailable = trash_unavailable(*path, setup);
        if (!unavailable) continue;
        const char* key = *unavailable == TrashUnavailable::Network ? "risk.network" : "risk.off_drive";
        out.push_back(RiskyItem{node, tr(current_language(), key)});
    }
    return out;
}

}  // namespace qf
