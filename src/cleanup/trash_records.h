// What travels between the cleanup job on the UI thread and the "trash" worker, and what
// the undo stack keeps of every moved item.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_identity.h"
#include "platform/trash.h"

namespace qf {

// One item handed to the worker.
struct TrashJobItem {
    std::filesystem::path path;  // absolute path of the node as the tree spells it
    std::string name;            // display name, used only in the item's error text
    std::uint32_t node = 0;      // the node's index in the tree the job was started on
    // What the item was when the user confirmed the move. The worker moves only an item
    // that is still exactly this; without it the item is left where it is.
    std::optional<FileIdentity> confirmed;
};

// One item the worker moved.
struct MovedItem {
    std::uint32_t node = 0;      // its index; the job re-points it to the current tree
    std::filesystem::path path;  // exactly the job item's path
    TrashEntry entry;            // the exact Trash entry it became; undo puts back this one
};

// What the worker has done so far, shared with the window while it runs: each moved item as
// soon as it is moved (so that it can be put back even while a later item holds the move up),
// and since when it has been at the item in hand.
struct TrashProgress {
    std::mutex lock;
    std::vector<MovedItem> moved;  // in item order; the outcome's `moved` holds the same
    std::size_t current = 0;       // index of the item in hand
    std::optional<std::chrono::steady_clock::time_point> current_since;  // none between items
};

// The worker's one message. Every item is in exactly one of `moved` and `failed`.
struct TrashOutcome {
    std::vector<MovedItem> moved;
    std::vector<std::uint32_t> failed;  // nodes as the worker received them
    std::vector<std::string> errors;
    std::optional<std::string> refused;  // the check before the first move refused the job: nothing moved
};

}  // namespace qf
