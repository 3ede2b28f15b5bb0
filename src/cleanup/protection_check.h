// The protection rules asked for a batch of paths off the UI thread. The rules read the disk
// (the parent resolved through links, the mount table), and a file system that stops
// answering must not hold the window: queueing from drops, keys and the duplicate page asks
// here and applies the verdicts when they arrive.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cleanup/scanned_item.h"
#include "platform/channel.h"
#include "platform/repaint.h"

namespace qf {

struct QueueVerdicts {
    std::vector<std::optional<std::string>> protection;  // per path: the translated reason, or none
};

// The translated protection reason of every item, in order, each reached from its scan's root
// with no link followed; the home folder, the user folders and the mount table are read once
// for the whole batch. Runs on any thread.
QueueVerdicts check_protection_batch(std::span<const ScannedItem> items);

// Starts the check of a batch and returns at once; the answer comes through the receiver.
using ProtectionCheckStarter = std::function<Receiver<QueueVerdicts>(std::vector<ScannedItem>)>;

// The real check, on a "protect-check" thread that wakes the window when it answers. A thread
// that cannot start drops the sender: the receiver then reads as disconnected.
Receiver<QueueVerdicts> start_protection_check(std::vector<ScannedItem> items, const RepaintHandle& repaint);

}  // namespace qf
