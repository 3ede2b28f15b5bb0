/*
 * Draws the search side of the panel: title, status line, note and a scrolling list of the kept
 * matches. It only reads the search state that update_search maintains, so an earlier query's
 * results stay listed under the "searching" status until new ones are adopted.
 */
#include "panels/search_view.h"

#include <imgui.h>

#include "core/scan_record.h"
#include "panels/name_search.h"
#include "panels/panel_jobs.h"
#include "panels/panel_text.h"
#include "rings/view_state.h"
#include "settings/format.h"
#include "settings/text_lookup.h"
#include "ui/fonts.h"
#include "ui/theme.h"
#include "ui/ui_state.h"

namespace qf {

// Pending is tested first because the results may still belong to an earlier query. At exactly 200
// matches all are kept and counted; from 201 the "many" text names the cap instead.
std::string search_status(const SearchState& search, bool filter_active) {
    const Language language = current_language();
    if (search_pending(search)) return tr(language, "search.searching");
    if (search.match_count > SEARCH_RESULT_CAP)
        return tr_args(language, "search.many", {{"n", std::to_string(SEARCH_RESULT_CAP)}});
    if (!search.results.empty())
        return tr_plural("search.matches", search.results.size(), {{"n", format_count(search.results.size())}});
    return tr(language, filter_active ? "search.none_filtered" : "search.none");
}

void search_view(PanelContext& c, const ScanRecord& record, bool filter_active, ListActions& actions) {
    const float ppp = c.ui.pixels_per_point;
    const ThemeColors& theme = c.ui.theme;
    const Language language = current_language();
    const SearchState& s = c.panels.search;
    const SizeView sizes = c.view.filtered_sizes;
    space_points(6, ppp);
    sized_label(c.ui.fonts.body, 17, ppp, theme.text_strong, tr(language, "search.title"));
    sized_label(c.ui.fonts.body, BODY_TEXT_POINTS, ppp, theme.text_weak, search_status(s, filter_active));
    sized_label(c.ui.fonts.small, SMALL_TEXT_POINTS, ppp, theme.text_weak, tr(language, "search.groups_note"));
    ImGui::Separator();
    // An index beyond the size table reads as 0.
    const auto size_of = [&](std::uint32_t n) -> std::uint64_t { return n < sizes.size() ? sizes[n] : 0; };
    // Results are sorted largest first, so the front one sets the scale of the bars; 1 replaces an
    // empty list or a zero size to keep the scale above zero.
    std::uint64_t bar = s.results.empty() ? 1 : size_of(s.results.front());
    if (bar == 0) bar = 1;
    if (ImGui::BeginChild("##search_results", ImVec2(0, 0), false)) {
        const ListSource src{record, sizes, c.view.queue_coverage, c.view.chart_selection, theme, ppp};
        // The rows' 12.5 points drawn from the small text's font scaled up: the body's, scaled
        // down, lost the underscores (a line thinner than a pixel between two pixel centres).
        search_results_list(src, c.ui.fonts.small, s.results, bar, size_of(0), actions);
    }
    // ImGui requires EndChild after every BeginChild, even one that returned false, so it stays
    // outside the if.
    ImGui::EndChild();
}

}  // namespace qf
