// The right-hand panel of the rings page. Every frame: the details cache and the search step
// run first (so they follow the focus and the query whatever is shown), then one face is
// drawn and what its lists reported is applied.
//
// Faces: the details of the focus, or the search results while a query is entered. The
// duplicate finder's page is a third face drawn by the shell's panel slot in place of these
// two; `query_entered` tells the slot whether the search takes precedence over it.
#pragma once

#include "panels/panel_context.h"

namespace qf {

enum class PanelFace { Details, Search };

// The details cache and the search step of this frame, before any face is drawn. Also drops
// hover and search when another scan or a rebuilt tree is shown.
void prepare_side_panel(PanelContext& c, double now);

// True when the query, trimmed of white space, is not empty: the search face is shown.
bool query_entered(const SearchState& search);

PanelFace choose_panel_face(const SearchState& search);

// Draws `face` into the current panel and applies its lists' clicks: hover to `list_hover`,
// open and select as zooms from `now`; the rest comes back as effects. `filter_active` words
// an empty search result.
PanelEffects draw_panel_face(PanelContext& c, PanelFace face, double now, bool filter_active);

}  // namespace qf
