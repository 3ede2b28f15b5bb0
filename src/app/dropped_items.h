// The items of one frame's drop on the window, sorted into the folders to scan and a count of
// everything else.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qf {

struct DroppedItems {
    std::vector<std::filesystem::path> folders;  // drop order, each path once (equal by components)
    std::uint64_t not_folders = 0;               // files, unreadable paths, items without a usable path
};

// An item is a folder when its path is absolute, its file information can be read (links are
// followed, so a link to a folder counts, under its own path) and it is a directory.
DroppedItems classify_dropped_items(const std::vector<std::string>& paths);

}  // namespace qf
