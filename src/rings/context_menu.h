// The chart's context menu: the node's name and size and the actions that make sense for
// it. The menu only records what was chosen; the rings view carries it out after the chart
// is drawn (zoom, rescan, queue) or hands it to the desktop (show, open, copy the path).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/size_view.h"
#include "rings/menu_facts.h"
#include "ui/theme.h"

struct ImFont;

namespace qf {

struct ScanTree;

enum class MenuEntryKind : std::uint8_t {
    Title,       // strong: the node's label
    Size,        // weak: its filtered size
    Separator,
    ZoomIn,
    Reveal,      // show it in the file manager
    Open,        // open it with its default application
    CopyPath,
    Rescan,      // rescan the folder; disabled while a rescan runs
    AddCleanup,  // add it to the cleanup queue
    Protected,   // small, weak: why it can't be queued
    NotReal,     // small, weak: synthetic space is no file
};

struct MenuEntry {
    MenuEntryKind kind = MenuEntryKind::Separator;
    std::string text;
    bool enabled = true;
    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// The menu's entries, top to bottom, for the node of `facts` in the tree; `layout_focus` is
// the focus the chart's layout was built for (no "Zoom in" on it).
std::vector<MenuEntry> context_menu_entries(const ScanTree& tree, SizeView sizes,
                                            std::uint32_t layout_focus, const MenuFacts& facts,
                                            bool rescan_running);

// What the desktop is asked to do with the node's path.
enum class ShellRequest : std::uint8_t { None, Reveal, Open, CopyPath };

// The per-frame outputs of the menu, empty at the start of the frame.
struct MenuSlots {
    std::optional<std::uint32_t> zoom_target;
    std::optional<std::uint32_t> rescan_target;
    std::optional<std::uint32_t> queue_target;
    ShellRequest shell = ShellRequest::None;
};

// Records the choice of entry `kind` for node `node` in `slots`.
void choose_menu_entry(MenuEntryKind kind, std::uint32_t node, MenuSlots& slots);

// The width a note (why an item cannot be queued) wraps at.
inline constexpr float MENU_NOTE_WIDTH_POINTS = 320.0f;

// How the menu is drawn: the small text style's font (null: the current font), the colours
// and the scale.
struct MenuLook {
    const ImFont* small = nullptr;
    ThemeColors theme = dark_theme();
    float ppp = 1.0f;
};

// Draws the entries into the open popup; a click records its choice and closes the menu.
void rings_context_menu(const ScanTree& tree, SizeView sizes, std::uint32_t layout_focus,
                        const MenuFacts& facts, bool rescan_running, MenuSlots& slots, const MenuLook& look = {});

}  // namespace qf
