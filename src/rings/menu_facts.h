// What the chart's context menu needs to know about the file system: whether opening the item
// could run code, and whether the item is protected from cleanup. Both may touch the disk, and
// a dead network mount can block for minutes, so they are asked on a worker thread when the
// menu opens; the menu shows at once, and the entries that depend on the answer wait, disabled
// with a spinner, until a later frame takes it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/tree.h"
#include "platform/channel.h"
#include "platform/repaint.h"

namespace qf {

enum class Launch : std::uint8_t {
    Unknown,        // not answered (yet): "Open" is not offered
    Launchable,     // opening could run code: "Open" is left out
    NotLaunchable,  // "Open" is offered
};

// The worker's answer for the menu's path.
struct MenuAnswer {
    bool launchable = false;
    std::optional<std::string> protected_reason;
};

// The record kept while the menu is open.
struct MenuFacts {
    std::uint32_t node = NO_NODE;
    std::optional<std::filesystem::path> path;  // none for synthetic nodes and lumps
    Launch launch = Launch::Unknown;
    bool protection_known = false;
    std::optional<std::string> protected_reason;  // the translated reason, when protected
    std::optional<Receiver<MenuAnswer>> pending;  // set while the answer is awaited
};

// The questions, supplied by the caller (the shell's launchable test and the cleanup rules).
struct MenuJudges {
    std::function<bool(const std::filesystem::path&)> launchable;
    std::function<std::optional<std::string>(const std::filesystem::path&)> protection;
};

// The facts of `node`'s menu: its path at once, both answers asked of one worker thread,
// which wakes the window through `repaint` when it has them. Never waits.
MenuFacts open_menu_facts(const ScanTree& tree, std::uint32_t node, const MenuJudges& judges,
                          const RepaintHandle& repaint);

// Takes the worker's answer once it has come; true when the facts changed. A worker gone
// without an answer leaves them unknown.
bool take_menu_answer(MenuFacts& facts);

}  // namespace qf
