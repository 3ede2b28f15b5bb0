/*
 * Builds the chart's context menu as plain data, draws it with ImGui and records the chosen entry.
 * rings_context_menu makes the entry list afresh on each call through context_menu_entries, draws
 * one widget per entry and passes a click to choose_menu_entry, which writes to the caller's
 * MenuSlots. Nothing is carried out here, so the caller has to read the slots after drawing. Which
 * entries appear depends on the node's kind and on the MenuFacts handed in.
 */
#include "rings/context_menu.h"

#include <imgui.h>

#include "core/tree.h"
#include "core/tree_query.h"
#include "settings/format.h"
#include "settings/node_label.h"
#include "settings/text_lookup.h"
#include "ui/color32.h"
#include "ui/screen_text.h"
#include "ui/theme.h"

namespace qf {

std::vector<MenuEntry> context_menu_entries(const ScanTree& tree, SizeView sizes,
                                            std::uint32_t layout_focus, const MenuFacts& facts,
                                            bool rescan_running) {
    const std::uint32_t n = facts.node;
    const TreeNode& node = node_at(tree.nodes, n);
    std::vector<MenuEntry> out;
    out.push_back({MenuEntryKind::Title, screen_text(node_label(tree.nodes, n))});
    // The size view may be shorter than the node list; a node beyond its end shows as size 0.
    out.push_back({MenuEntryKind::Size, format_size(n < sizes.size() ? sizes[n] : 0)});
    out.push_back({MenuEntryKind::Separator, {}});
    const bool container = is_container(node.kind);
    if (container && n != layout_focus) out.push_back({MenuEntryKind::ZoomIn, tr_current("menu.zoom_in")});
    // Reveal, Open, CopyPath, Rescan and AddCleanup all need a path, so the list ends here without
    // one. A Space node gets a note saying why; other kinds just stop after the size or the zoom
    // entry.
    if (!facts.path) {
        if (node.kind == NodeKind::Space) out.push_back({MenuEntryKind::NotReal, tr_current("menu.not_real")});
        return out;
    }
    out.push_back({MenuEntryKind::Reveal, tr_current("reveal.explorer")});
    // Open is offered for NotLaunchable alone; with any other launch value the entry is left out,
    // not greyed.
    if (facts.launch == Launch::NotLaunchable) out.push_back({MenuEntryKind::Open, tr_current("menu.open")});
    out.push_back({MenuEntryKind::CopyPath, tr_current("details.copy_path")});
    // Stays in the list while a rescan runs, only disabled, so the entries below it don't shift
    // when the rescan ends.
    if (container) out.push_back({MenuEntryKind::Rescan, tr_current("menu.rescan_folder"), !rescan_running});
    out.push_back({MenuEntryKind::Separator, {}});
    // Exactly one of the two closes the menu: the reason the node is protected, or the entry that
    // queues it.
    if (facts.protected_reason) {
        out.push_back({MenuEntryKind::Protected,
                       tr_args(current_language(), "menu.protected", {{"reason", *facts.protected_reason}})});
    } else {
        out.push_back({MenuEntryKind::AddCleanup,
                       tr_current("menu.add_cleanup") + "  " + tr_current("keys.ctrl") + "+" + tr_current("keys.del")});
    }
    return out;
}

// Sets the one slot that belongs to `kind` and leaves the others as they were, so the caller must
// hand in empty slots each frame. The kinds that can't be chosen are listed instead of caught by a
// default, which lets a compiler warn when a new kind is not handled.
void choose_menu_entry(MenuEntryKind kind, std::uint32_t node, MenuSlots& slots) {
    switch (kind) {
        case MenuEntryKind::ZoomIn: slots.zoom_target = node; break;
        case MenuEntryKind::Rescan: slots.rescan_target = node; break;
        case MenuEntryKind::AddCleanup: slots.queue_target = node; break;
        case MenuEntryKind::Reveal: slots.shell = ShellRequest::Reveal; break;
        case MenuEntryKind::Open: slots.shell = ShellRequest::Open; break;
        case MenuEntryKind::CopyPath: slots.shell = ShellRequest::CopyPath; break;
        case MenuEntryKind::Title:
        case MenuEntryKind::Size:
        case MenuEntryKind::Separator:
        case MenuEntryKind::Protected:
        case MenuEntryKind::NotReal: break;
    }
}

void rings_context_menu(const ScanTree& tree, SizeView sizes, std::uint32_t layout_focus,
                        const MenuFacts& facts, bool rescan_running, MenuSlots& slots, const MenuLook& look) {
    const std::vector<MenuEntry> entries = context_menu_entries(tree, sizes, layout_focus, facts, rescan_running);
    const ThemeColors& roles = look.theme;
    const ImFont* small = look.small;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const MenuEntry& e = entries[i];
        const char* begin = e.text.data();
        const char* end = begin + e.text.size();
        switch (e.kind) {
            case MenuEntryKind::Separator: ImGui::Separator(); break;
            case MenuEntryKind::Title:
            case MenuEntryKind::Size:
                ImGui::PushStyleColor(ImGuiCol_Text,
                                      to_imgui(e.kind == MenuEntryKind::Title ? roles.text_strong : roles.text_weak));
                // Drawn unformatted and not as a widget label, so a "%" or "##" in a file name
                // shows as it is.
                ImGui::TextUnformatted(begin, end);
                ImGui::PopStyleColor();
                break;
            case MenuEntryKind::Protected:
            case MenuEntryKind::NotReal:
                // The pop below tests the same pointer, which keeps ImGui's font stack balanced
                // when no small font is given.
                if (small) ImGui::PushFont(const_cast<ImFont*>(small));
                ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(roles.text_weak));
                // The wrap position counts from the window's left edge, hence the cursor's X is
                // added. At a scale of 1.5 a note wraps after 480 pixels, so a long reason can't
                // stretch the popup.
                ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + MENU_NOTE_WIDTH_POINTS * look.ppp);
                ImGui::TextUnformatted(begin, end);
                ImGui::PopTextWrapPos();
                ImGui::PopStyleColor();
                if (small) ImGui::PopFont();
                break;
            default:
                // Our own texts only, under a numbered id; a click closes the popup.
                ImGui::PushID(static_cast<int>(i));
                // MenuItem returns true only in the frame of the click and never for a disabled
                // entry, so a greyed Rescan records nothing.
                if (ImGui::MenuItem(e.text.c_str(), nullptr, false, e.enabled)) choose_menu_entry(e.kind, facts.node, slots);
                ImGui::PopID();
                break;
        }
    }
}

}  // namespace qf
