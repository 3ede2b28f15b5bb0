#include "chart/page_shortcuts.h"

#include <SDL2/SDL_scancode.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <unordered_set>

#include "chart/chart_context.h"
#include "core/scan_record.h"
#include "rings/view_state.h"
#include "settings/settings.h"
#include "ui/ui_state.h"
#include "core/tree_query.h"
#include "panels/panels_state.h"
#include "ui/key_input.h"
#include "ui/focus_path.h"
#include "ui/menu_key.h"

namespace qf {
namespace {

struct PageContext {
    ViewState& view;
    const std::vector<ScanRecord>& scans;
    const Settings& settings;
    const std::vector<TreeNode>& nodes;
};

bool on_focus_path(const PageContext& c, std::uint32_t node) {
    const std::vector<std::uint32_t> path = ancestors(c.nodes, c.view.focus);
    return std::find(path.begin(), path.end(), node) != path.end();
}

// A selection deeper than the focus's children cycles among its own siblings; one among the
// focus's children or on the focus's own path keeps the row at the focus.
std::uint32_t row_base(const PageContext& c) {
    const auto sel = c.view.chart_selection;
    if (!sel || *sel >= c.nodes.size()) return c.view.focus;
    const std::uint32_t parent = c.nodes[*sel].parent;
    if (parent == NO_NODE || parent == c.view.focus || *sel == c.view.focus || on_focus_path(c, *sel))
        return c.view.focus;
    return parent;
}

// The children of `base` that the chart draws: one too thin to draw at this zoom (gathered
// into the small items, or past the rings) cannot show that it is selected, so the arrows
// pass it by.
std::vector<std::uint32_t> sibling_row(const PageContext& c, std::uint32_t base) {
    std::vector<std::uint32_t> row =
        collect_child_ids(layout_children(c.nodes, c.view.filtered_sizes, base, c.settings.lump_files_over_dirs));
    const auto& drawn = c.view.layout_cache.segments;
    if (!drawn) return row;
    std::unordered_set<std::uint32_t> shown;
    for (const RingSegment& s : *drawn)
        if (s.kind == SegmentKind::Node) shown.insert(s.node);
    std::erase_if(row, [&](std::uint32_t node) { return !shown.contains(node); });
    return row;
}

void move_among_siblings(const PageContext& c, bool right) {
    const std::vector<std::uint32_t> row = sibling_row(c, row_base(c));
    if (row.empty()) return;
    const auto sel = c.view.chart_selection;
    const auto at = sel ? std::find(row.begin(), row.end(), *sel) : row.end();
    if (at == row.end()) {
        c.view.chart_selection = row.front();
        return;
    }
    const std::size_t n = row.size();
    const std::size_t i = static_cast<std::size_t>(at - row.begin());
    c.view.chart_selection = row[right ? (i + 1) % n : (i + n - 1) % n];
}

void open_or_select_first(const PageContext& c, double now) {
    if (const auto sel = c.view.chart_selection) {
        if (*sel >= c.nodes.size() || *sel == c.view.focus || !is_container(c.nodes[*sel].kind)) return;
        navigate_to(c.view, c.scans, c.settings, *sel, now, true);
        c.view.chart_selection.reset();
        return;
    }
    const std::vector<std::uint32_t> row = sibling_row(c, c.view.focus);
    if (!row.empty()) c.view.chart_selection = row.front();
}

void select_parent_or_go_up(const PageContext& c, double now) {
    if (const auto sel = c.view.chart_selection; sel && *sel < c.nodes.size() && *sel != c.view.focus) {
        const std::uint32_t parent = c.nodes[*sel].parent;
        if (parent != NO_NODE && parent != c.view.focus) {
            c.view.chart_selection = parent;
            return;
        }
    }
    navigate_up(c.view, c.scans, c.settings, now);
}

}  // namespace

std::vector<std::uint32_t> collect_child_ids(std::vector<RingEntry> entries) {
    std::vector<std::uint32_t> ids;
    ids.reserve(entries.size());
    for (const RingEntry& e : entries)
        if (e.kind == SegmentKind::Node) ids.push_back(e.node);
    return ids;
}

PageShortcutRequests rings_page_shortcuts(ChartContext& ctx, double now) {
    KeyInput& keys = ctx.ui.keys;
    ImGuiIO& io = ImGui::GetIO();
    ViewState& view = ctx.view;
    const std::vector<ScanRecord>& scans = ctx.scans;
    PageShortcutRequests requests;

    // Escape closes an open menu (the chart's, the palettes) and does nothing else.
    if (plain_key_pressed(keys, io, SDL_SCANCODE_ESCAPE) &&
        (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId) || popup_was_open())) {
        // Dear ImGui's own keys may have closed it as the frame began.
        if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) ImGui::ClosePopupToLevel(0, true);
        view.menu_target.reset();
        hide_pointer_until_moved(ctx.ui.pointer_rest);
        return requests;
    }
    if (take_ctrl_key(keys, io, SDL_SCANCODE_F)) {
        ctx.panels.search.focus_request = true;
        return requests;
    }
    // While a text field takes input, these keys edit its text (undo, delete a word, ...):
    // they must not put items back from the Trash, queue the selection or rescan.
    if (io.WantTextInput) return requests;
    if (take_ctrl_key(keys, io, SDL_SCANCODE_Z)) {
        requests.undo = true;
        return requests;
    }
    if (take_ctrl_key(keys, io, SDL_SCANCODE_LEFTBRACKET)) {
        navigate_back(view, scans, ctx.settings, now);
        return requests;
    }
    if (take_ctrl_key(keys, io, SDL_SCANCODE_R)) {
        // While a rescan runs the keys are still taken, so a held Ctrl+R queues nothing.
        if (!ctx.rescan_name) requests.rescan_node = view.focus;
        return requests;
    }
    if (delete_shortcut_pressed(keys, io)) {
        // Without a selection the keys are still taken, so nothing else acts on them.
        requests.queue_node = view.chart_selection;
        return requests;
    }

    // Escape from any other control gives the keys back to the chart, and does nothing else.
    if (plain_key_pressed(keys, io, SDL_SCANCODE_ESCAPE) && focus_shown() && !chart_has_keys()) {
        focus_on(start_stop());
        return requests;
    }
    // An open menu or drop-down, or a focused control, takes the arrows, Enter and Backspace.
    if (!chart_has_keys()) return requests;
    const ScanTree* tree = current_tree(view, scans);
    if (!tree || view.filtered_sizes.size() != tree->nodes.size() || view.focus >= tree->nodes.size())
        return requests;
    const PageContext c{view, scans, ctx.settings, tree->nodes};
    const auto plain = [&](int key) { return plain_key_pressed(keys, io, key); };

    const bool right = plain(SDL_SCANCODE_RIGHT);
    if (right || plain(SDL_SCANCODE_LEFT)) {
        move_among_siblings(c, right);
    } else if (plain(SDL_SCANCODE_DOWN) || plain(SDL_SCANCODE_RETURN) || plain(SDL_SCANCODE_KP_ENTER)) {
        open_or_select_first(c, now);
    } else if (plain(SDL_SCANCODE_UP)) {
        select_parent_or_go_up(c, now);
    } else if (plain(SDL_SCANCODE_ESCAPE)) {
        if (!ctx.panels.search.query.empty()) {
            ctx.panels.search.query.clear();
        } else if (view.chart_selection) {
            view.chart_selection.reset();
        } else {
            navigate_up(view, scans, ctx.settings, now);
        }
    } else if (plain(SDL_SCANCODE_BACKSPACE)) {
        navigate_up(view, scans, ctx.settings, now);
    }
    return requests;
}

}  // namespace qf
