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

#include "platform/channel.h"
#include "platform/repaint.h"

namespace qf {

struct QueueVerdicts {
    std::vector<std::optional<std::string>> protection;  // per path: the translated reason, or none
};

// The translated protection reason of every path, in order; the home folder, the user
// folders and the mount table are read once for the whole batch. Runs on any thread.
QueueVerdicts check_protection_batch(std::span<const std::filesystem::path> paths);

// Starts the check of a batch and returns at once; the answer comes through the receiver.
using ProtectionCheckStarter = std::function<Receiver<QueueVerdicts>(std::vector<std::filesystem::path>)>;

// The real check, on a "protect-check" thread that wakes the window when it answers. A thread
// that cannot start drops the sender: the receiver then reads as disconnected.
Receiver<QueueVerdicts> start_protection_check(std::vector<std::filesystem::path> paths, const RepaintHandle& repaint);

}  // namespace qf
