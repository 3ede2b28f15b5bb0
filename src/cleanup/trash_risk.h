// Which queued items no Trash can take. Such an item is never deleted: the move leaves it
// where it is and reports it as not moved; the dialog names it beforehand.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cleanup/cleanup_state.h"
#include "cleanup/protection.h"
#include "cleanup/scanned_item.h"
#include "core/scan_record.h"
#include "platform/channel.h"
#include "platform/file_identity.h"
#include "platform/repaint.h"
#include "platform/trash.h"

namespace qf {

// What the check found for one item of the list it was given.
struct RiskCheckAnswer {
    std::size_t index = 0;               // position of the item in the list of paths given
    std::optional<std::string> reason;   // translated: why no usable Trash takes it; none: one does
    std::optional<FileIdentity> identity;  // what the item is now; none: it could not be examined
    bool cloud = false;                  // inside a cloud-synced folder or on a cloud mount
    bool caution = false;                // in a system place or a sensitive folder of the home folder
};

// The check of one item, on the calling thread (it touches the disk): the item reached from
// its scan's root with no link followed, so that its verdict, its cautions and the identity
// the move insists on are all of that one item. An item that is not what the scan saw, or
// that the protection rules refuse now, is risky with that reason and gets no identity.
RiskCheckAnswer check_trash_risk(const ScannedItem& item, const TrashSetup& setup, const ProtectionContext& context);

// Starts the check of `paths` (in queue order) on a thread named "trash-risk" and returns
// at once. One answer arrives per item, in order, each followed by a repaint request; the
// channel closes after the last. An item whose answer has not arrived has no confirmed Trash
// (a dead mount can hold the check up for good): callers treat it as risky. Dropping the
// receiver ends the check after its current item. When the thread cannot start, the channel
// is closed at once with no answer.
Receiver<RiskCheckAnswer> start_trash_risk_check(std::vector<ScannedItem> items, TrashSetup setup,
                                                 RepaintHandle repaint);

// The same with the per-item check given (tests hand in one that hangs).
using RiskProbe = std::function<RiskCheckAnswer(const ScannedItem&)>;
Receiver<RiskCheckAnswer> start_trash_risk_check_with(std::vector<ScannedItem> items, RiskProbe probe,
                                                      RepaintHandle repaint);

// How long the dialog waits for the file systems to answer in the synchronous form below.
inline constexpr std::chrono::milliseconds RISK_CHECK_LIMIT{3000};

// One RiskyItem per queued node, in queue order, whose file system offers no usable Trash
// or has not answered within `limit`; nodes without a path are skipped. Waits: never call it
// on the UI thread.
std::vector<RiskyItem> trash_risk(std::span<const std::uint32_t> queue, const ScanRecord& scan,
                                  const TrashSetup& setup, std::chrono::milliseconds limit = RISK_CHECK_LIMIT);

// The same with the question asked of each path given (tests hand in one that hangs).
using TrashCheck = std::function<std::optional<TrashUnavailable>(const std::filesystem::path&)>;
std::vector<RiskyItem> trash_risk_with(std::span<const std::uint32_t> queue, const ScanRecord& scan,
                                       TrashCheck check, std::chrono::milliseconds limit);

}  // namespace qf
