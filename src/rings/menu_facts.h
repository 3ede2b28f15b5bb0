// What the chart's context menu needs to know about the file system, decided once when the
// menu opens: whether opening the item could run code, and whether the item is protected
// from cleanup. Both may touch the disk, and a dead network mount can block for minutes, so
// they are asked on a worker thread and waited for only briefly; what is not known by then
// stays unknown for as long as the menu is open.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/tree.h"

namespace qf {

enum class Launch : std::uint8_t {
    Unknown,        // not decided in time: "Open" is left out
    Launchable,     // opening could run code: "Open" is left out
    NotLaunchable,  // "Open" is offered
};

// The record kept while the menu is open.
struct MenuFacts {
    std::uint32_t node = NO_NODE;
    std::optional<std::filesystem::path> path;  // none for synthetic nodes and lumps
    Launch launch = Launch::Unknown;
    bool protection_known = false;
    std::optional<std::string> protected_reason;  // the translated reason, when protected
};

// The questions, supplied by the caller (the shell's launchable test and the cleanup rules).
struct MenuJudges {
    std::function<bool(const std::filesystem::path&)> launchable;
    std::function<std::optional<std::string>(const std::filesystem::path&)> protection;
    std::chrono::milliseconds limit{150};  // how long the opening frame waits for the answers
};

// The facts of `node`'s menu: its path, then both answers from one worker thread, waited for
// at most `judges.limit`. A worker that cannot be started leaves both unknown.
MenuFacts open_menu_facts(const ScanTree& tree, std::uint32_t node, const MenuJudges& judges);

}  // namespace qf
