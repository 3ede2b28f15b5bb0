// Which queued items no Trash can take. Such an item is never deleted: the move leaves it
// where it is and reports it as not moved; the dialog names it beforehand.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "cleanup/cleanup_state.h"
#include "core/scan_record.h"
#include "platform/trash.h"

namespace qf {

// How long the dialog waits for the file systems to answer. An item whose file system has
// not answered by then (a dead network mount, or a machine too busy to run the check) has
// no Trash anyone confirmed: it is named as risky, with a reason that says it went unanswered.
inline constexpr std::chrono::milliseconds RISK_CHECK_LIMIT{3000};

// One RiskyItem per queued node, in queue order, whose file system offers no usable Trash;
// nodes without a path are skipped. The file systems are asked on a "trash-risk" thread.
std::vector<RiskyItem> trash_risk(std::span<const std::uint32_t> queue, const ScanRecord& scan,
                                  const TrashSetup& setup, std::chrono::milliseconds limit = RISK_CHECK_LIMIT);

// The same with the question asked of each path given (tests hand in one that hangs).
using TrashCheck = std::function<std::optional<TrashUnavailable>(const std::filesystem::path&)>;
std::vector<RiskyItem> trash_risk_with(std::span<const std::uint32_t> queue, const ScanRecord& scan,
                                       TrashCheck check, std::chrono::milliseconds limit);

}  // namespace qf
