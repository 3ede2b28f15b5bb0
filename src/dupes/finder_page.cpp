/*
 * Draws the duplicate finder's page and carries out what its buttons ask for.
 * find_duplicates_action opens the page on a search that already fits or starts a new one,
 * dupes_page_shown tells whether the page is visible, and dupes_page draws one frame. During a
 * frame the sections only raise flags; the actions that can replace the search state follow once
 * drawing is over. Notices and paths to reveal go back to the caller as effects.
 */
#include "dupes/finder_page.h"

#include <imgui.h>

#include <chrono>
#include <cmath>

#include "cleanup/protection.h"
#include "core/path_compare.h"
#include "core/tree_query.h"
#include "dupes/copy_states.h"
#include "dupes/finder_panel.h"
#include "platform/clock.h"
#include "settings/text_lookup.h"
#include "ui/button.h"
#include "ui/screen_text.h"
#include "ui/theme.h"

namespace qf {

// A typed query or another scan hides the page without clearing the open flag, so it reappears
// once they no longer apply.
bool dupes_page_shown(const DupesFinder& finder, const ScanRecord* shown, bool query_entered) {
    return finder.dupes_page_open && finder.dupes_state && shown &&
           finder.dupes_state->searched_scan_id == shown->scan_id && !query_entered;
}

void find_duplicates_action(DupesFinder& finder, const ScanRecord* shown, const RepaintHandle& repaint,
                            std::uint32_t node) {
    if (!shown || !shown->tree) return;
    const auto path = node_path(shown->tree->nodes, node);
    const DupesState* s = finder.dupes_state ? &*finder.dupes_state : nullptr;
    // A running or finished search is reused only if scan, folder, minimum size and package option
    // all match. After a change of the minimum size, for example, the same folder is searched
    // anew.
    if (s && path && s->searched_scan_id == shown->scan_id && paths_equal(s->search_root, *path) &&
        (s->dupes_job || s->outcome) && s->search_min_size == finder.dupes_min_size &&
        s->search_include_packages == finder.dupes_include_packages) {
        finder.dupes_page_open = true;
        return;
    }
    start_duplicate_search(finder, shown, repaint, node, is_system_path);
}

DupesPageEffects dupes_page(DupesFinder& finder, CleanupState& cleanup, std::vector<ScanRecord>& scans,
                            std::optional<std::size_t> current_scan, const GroupListLook& look,
                            const RepaintHandle& repaint) {
    DupesPageEffects effects;
    if (!finder.dupes_state || !current_scan || *current_scan >= scans.size()) return effects;
    DupesState& state = *finder.dupes_state;
    const float ppp = look.ppp;
    const Language lang = current_language();
    // Runs before anything below reads the copies, so that the panel works with the nodes of the
    // scan now shown.
    refresh_copy_nodes(state, &scans[*current_scan]);

    ImGui::Dummy(ImVec2(1, 8 * ppp));
    const bool back = button("dupes_back", "\u2039 " + tr(lang, "dupes.back"));
    ImGui::Dummy(ImVec2(1, 2 * ppp));
    {
        const ImFont* font = look.body_font ? look.body_font : ImGui::GetFont();
        const std::string title = tr(lang, "dupes.title");
        const float size = 17 * ppp;
        ImGui::GetWindowDrawList()->AddText(font, size, ImGui::GetCursorScreenPos(),
                                            to_imgui(look.theme.text_strong), title.c_str());
        // Text added to the draw list does not move the cursor, so this reserves its height: at
        // ppp 2 the title is 34 high and takes 38.
        ImGui::Dummy(ImVec2(1, size + 2 * ppp));
    }
    {
        // Without a folder path the stored label is shown; with one, display_path shortens or
        // words it if set, else the raw path is used.
        const std::string folder = state.search_root.empty() || !look.display_path
                                       ? (state.search_root.empty() ? state.search_label : state.search_root.string())
                                       : look.display_path(state.search_root);
        ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(look.theme.text_weak));
        // The folder goes in as an argument, since a percent sign in its name would be read as a
        // format if it were the format string.
        ImGui::TextWrapped("%s", screen_text(folder).c_str());
        ImGui::PopStyleColor();
    }
    ImGui::Dummy(ImVec2(1, 8 * ppp));

    bool cancel = false;
    bool search_again = false;
    if (state.dupes_job) {
        const double secs = std::chrono::duration<double>(mono_now() - state.dupes_job->started).count();
        // Negative times show as 0, and the rest round to the nearest second: 2.6 gives "3 s".
        const std::string elapsed = std::to_string(static_cast<long long>(std::llround(std::max(secs, 0.0)))) + " s";
        dupes_progress_section(dupes_stage(*state.dupes_job->progress), tr(lang, "dupes.searching"), elapsed, look,
                               cancel);
    } else if (state.outcome) {
        const DupesPanelEffects fx = duplicates_panel(state, cleanup, scans, current_scan, look, repaint);
        effects.notice = fx.notice;
        effects.reveal_path = fx.reveal_path;
    }
    ImGui::Dummy(ImVec2(1, 10 * ppp));
    std::uint64_t min_size = finder.dupes_min_size;
    bool include_packages = finder.dupes_include_packages;
    const bool can_again = !state.dupes_job && state.searched_scan_id == scans[*current_scan].scan_id;
    dupes_options_section(tr(lang, "dupes.options"), min_size, include_packages, can_again, look, search_again);
    // Stored before a new search can start below, because start_duplicate_search is not passed
    // these options itself.
    finder.dupes_min_size = min_size;
    finder.dupes_include_packages = include_packages;

    if (back) finder.dupes_page_open = false;
    if (cancel) {
        // state refers into finder.dupes_state, so nothing may use it after the drop; returning
        // here also ignores a search-again click from the same frame.
        drop_duplicate_search(finder);
        return effects;
    }
    if (search_again && finder.dupes_state) {
        // The folder is looked up in the current scan again; if it has no node there, the user
        // gets a notice and no search starts.
        if (const auto node = search_again_node(*finder.dupes_state, scans[*current_scan]))
            start_duplicate_search(finder, &scans[*current_scan], repaint, *node, is_system_path);
        else
            effects.notice = tr(lang, "dupes.folder_gone");
    }
    return effects;
}

}  // namespace qf
