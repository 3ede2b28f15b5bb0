// The items of one drop on the window, sorted into the folders to scan and a count of
// everything else. Looking at a dropped path reads the disk, and a path on a mount that never
// answers must not hold the window: each item is examined on a worker of its own, and an item
// that has not answered within a few seconds is left out and named.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/channel.h"
#include "platform/clock.h"
#include "platform/repaint.h"

namespace qf {

struct DroppedItems {
    std::vector<std::filesystem::path> folders;  // drop order, each path once (equal by components)
    std::uint64_t not_folders = 0;               // files, unreadable paths, items without a usable path
    std::vector<std::string> unanswered;         // items whose disk did not answer in time, drop order
};

// An item is a folder when its path is absolute, its file information can be read (links are
// followed, so a link to a folder counts, under its own path) and it is a directory. Reads
// the disk: never on the UI thread.
bool examine_dropped_item(const std::string& text);

// Sorts the items by what examining each answered (none: it did not answer).
DroppedItems sort_dropped_items(const std::vector<std::string>& paths, const std::vector<std::optional<bool>>& folders);

// Examines and sorts the items on the calling thread.
DroppedItems classify_dropped_items(const std::vector<std::string>& paths);

// How long the window waits for the dropped items to be examined.
inline constexpr std::chrono::milliseconds DROP_CHECK_LIMIT{4000};

// One drop being examined: a worker per item, each answering whether it is a folder.
struct DropCheck {
    std::vector<std::string> paths;
    std::vector<Receiver<bool>> answers;
    std::vector<std::optional<bool>> folders;
    std::vector<bool> over;  // answered, or its worker ended without an answer
    MonoTime started;
};

using DroppedItemExaminer = std::function<bool(const std::string&)>;

// Starts examining the items of one drop and returns at once; each answer wakes the window.
DropCheck start_drop_check(std::vector<std::string> paths, MonoTime now, const RepaintHandle& repaint,
                           const DroppedItemExaminer& examine = examine_dropped_item);

// The drop's items once every item has answered, or once `limit` has passed since the start
// (the items still silent are then unanswered); nothing while it waits. Never waits itself.
std::optional<DroppedItems> poll_drop_check(DropCheck& check, MonoTime now,
                                            std::chrono::milliseconds limit = DROP_CHECK_LIMIT);

}  // namespace qf
