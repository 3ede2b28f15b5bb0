// Which queued items no Trash can take. Such an item is never deleted: the move leaves it
// where it is and reports it as not moved; the dialog names it beforehand.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "cleanup/cleanup_state.h"
#include "core/scan_record.h"
#include "platform/trash.h"

namespace qf {

// One RiskyItem per queued node, in queue order, whose file system offers no usable Trash;
// nodes without a path are skipped.
std::vector<RiskyItem> trash_risk(std::span<const std::uint32_t> queue, const ScanRecord& scan,
                                  const TrashSetup& setup);

}  // namespace qf
