/*
 * Runs the panel in two steps per frame: shared state is brought up to date, then one face is
 * drawn. While drawing, the lists only fill a `ListActions`; its contents are applied once the
 * face is complete, so a click cannot change the focus between two rows.
 */
#include "panels/side_panel.h"

#include "core/filter.h"
#include "core/scan_record.h"
#include "core/tree_query.h"
#include "core/unicode_text.h"
#include "panels/details_view.h"
#include "panels/panel_jobs.h"
#include "panels/search_view.h"
#include "rings/view_state.h"
#include "settings/settings.h"

namespace qf {
namespace {

// What the lists reported, applied after the panel is drawn (drags started on the rows).
void apply_list_actions(PanelContext& c, const ListActions& actions, PanelEffects& fx, double now) {
    // Assigned even when empty, so moving off the rows clears the hover.
    c.panels.list_hover = actions.hovered;
    const ScanTree* tree = current_tree(c.view, c.scans);
    if (!tree) return;
    const std::vector<TreeNode>& nodes = tree->nodes;
    if (actions.reveal && *actions.reveal < nodes.size())
        if (auto path = node_path(nodes, *actions.reveal)) fx.reveal = std::move(*path);
    if (actions.open) navigate_to(c.view, c.scans, c.settings, *actions.open, now, true);
    if (actions.select && *actions.select < nodes.size()) {
        const std::uint32_t parent = nodes[*actions.select].parent;
        // Zooms to the parent unless it already is the focus; a root, having none, is selected
        // without a zoom. The selection is set after the zoom so that navigation cannot replace
        // it.
        if (parent != NO_NODE && parent != c.view.focus) navigate_to(c.view, c.scans, c.settings, parent, now, true);
        c.view.chart_selection = *actions.select;
    }
}

}  // namespace

void prepare_side_panel(PanelContext& c, double now) {
    forget_old_tree(c);
    refresh_details_cache(c);
    update_search(c, now);
}

bool query_entered(const SearchState& search) { return !trim_white_space(search.query).empty(); }

PanelFace choose_panel_face(const SearchState& search) {
    return query_entered(search) ? PanelFace::Search : PanelFace::Details;
}

PanelEffects draw_panel_face(PanelContext& c, PanelFace face, double now, bool filter_active) {
    PanelEffects fx;
    ListActions actions;
    const ScanTree* tree = current_tree(c.view, c.scans);
    if (!tree || tree->nodes.empty()) {
        // This exit bypasses `apply_list_actions`, so the hover is cleared here.
        c.panels.list_hover.reset();
        return fx;
    }
    const ScanRecord& record = c.scans[*c.view.current_scan];
    switch (face) {
    case PanelFace::Details: details_view(c, record, fx, actions); break;
    case PanelFace::Search: search_view(c, record, filter_active, actions); break;
    }
    apply_list_actions(c, actions, fx, now);
    return fx;
}

}  // namespace qf
