/*
 * Draws the finder's cards and holds most clicks back until the cards are closed. duplicates_panel
 * first refreshes the copy states, takes the figures from them and passes both to the headline,
 * the summary and the group list. The list gets the state read-only and leaves its clicks in a
 * request struct, which is applied to the state and the cleanup queue once drawing is over. The
 * progress and options cards know nothing of the search state: they read plain values and answer
 * through reference parameters. dupes_stage turns a running search's atomic counters into the text
 * and share that the progress card draws.
 */
#include "dupes/finder_panel.h"

#include <imgui.h>

#include <cmath>

#include "dupes/copy_states.h"
#include "dupes/dupes_figures.h"
#include "dupes/queue_extras.h"
#include "panels/side_card.h"
#include "panels/side_lists.h"
#include "settings/format.h"
#include "settings/text_lookup.h"
#include "ui/button.h"
#include "ui/drop_down.h"
#include "ui/fonts.h"
#include "ui/screen_text.h"
#include "ui/tick_box.h"
#include "ui/theme.h"

namespace qf {
namespace {

// One entry of the smallest-size box: the value stored in the option and the text shown for it,
// which is not translated.
struct SizeChoice {
    std::uint64_t bytes;
    const char* label;
};
// The units are powers of 1024, so "100 KB" is 100 * 1024 = 102'400 bytes. Values are matched
// exactly, by min_size_label and by the selected entry alike.
constexpr SizeChoice MIN_SIZE_CHOICES[] = {
    {102'400, "100 KB"}, {1'048'576, "1 MB"}, {10'485'760, "10 MB"}, {104'857'600, "100 MB"}};

// Neither branch uses the text as a format string, so a percent sign in a translation is shown as
// it is.
void weak_text(const ThemeColors& theme, const std::string& text, bool wrapped) {
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(theme.text_weak));
    if (wrapped) ImGui::TextWrapped("%s", text.c_str());
    else ImGui::TextUnformatted(text.c_str());
    ImGui::PopStyleColor();
}

// An empty item `points` high; `ppp` turns points into pixels, here and in the rest of the
// drawing.
void space(float points, float ppp) { ImGui::Dummy(ImVec2(1, points * ppp)); }

// A button of the page, 26 points high, in the accent look or the quiet one.
bool page_button(const char* id, const std::string& label, float ppp, ButtonKind kind = ButtonKind::Quiet) {
    ButtonLook look;
    look.kind = kind;
    return button(id, label, ImVec2(button_size(label).x, 26 * ppp), look);
}

void headline(std::uint64_t reclaimable, const GroupListLook& look) {
    const std::string size = format_size(reclaimable);
    const auto cut = size.find(' ');
    const std::string number = size.substr(0, cut);
    const std::string unit = cut == std::string::npos ? std::string() : size.substr(cut + 1);
    const std::string word = "  " + tr(current_language(), "dupes.reclaimable");
    const ThemeColors& theme = look.theme;
    const ImFont* font = look.body_font ? look.body_font : ImGui::GetFont();
    const ImFont* figure = look.figure_font ? look.figure_font : font;
    const float ppp = look.ppp;
    const float big = FIGURE_TEXT_POINTS * ppp, mid = 15 * ppp, small = 13 * ppp;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Draw-list text does not move the layout cursor, so x is advanced by each run's measured
    // width and the Dummy at the end reserves the height.
    float x = at.x;
    const float base = at.y + big;  // the runs share a baseline
    draw->AddText(figure, big, ImVec2(x, base - big), to_imgui(theme.text_strong), number.c_str());
    x += figure->CalcTextSizeA(big, FLT_MAX, 0, number.c_str()).x + 5 * ppp;
    draw->AddText(font, mid, ImVec2(x, base - mid), to_imgui(theme.text_weak), unit.c_str());
    x += font->CalcTextSizeA(mid, FLT_MAX, 0, unit.c_str()).x;
    draw->AddText(font, small, ImVec2(x, base - small), to_imgui(theme.text_weak), word.c_str());
    ImGui::Dummy(ImVec2(1, big + 4 * ppp));
}

// The first line follows the figures, which are worked out anew on each draw; the lines below it
// report the finished search and stay as they were.
void summary(const DupeOutcome& outcome, const DupesFigures& figures, const ThemeColors& theme, float ppp) {
    weak_text(theme, tr_plural("dupes.group_count", figures.live_groups.size()) + " \u00b7 " +
                  tr_plural("dupes.extra_copies", figures.extra_copies),
              false);
    if (outcome.disconnected) {
        space(4, ppp);
        ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(rgb(220, 140, 40)));
        ImGui::TextWrapped("%s", ("\u26a0 " + tr(current_language(), "dupes.disconnected")).c_str());
        ImGui::PopStyleColor();
    }
    std::string line = tr_plural("dupes.compared", outcome.compared, {{"secs", format_one_decimal(outcome.secs)}});
    // Counts of zero are left out, so an untroubled search shows just the compared files and the
    // seconds.
    const std::pair<const char*, std::uint64_t> parts[] = {{"dupes.skipped_cloud", outcome.cloud_skipped},
                                                           {"dupes.skipped_changed", outcome.changed},
                                                           {"dupes.unreadable", outcome.unreadable},
                                                           {"dupes.hard_links", outcome.hard_links}};
    for (const auto& [key, n] : parts)
        if (n != 0) line += " \u00b7 " + tr_plural(key, n);
    weak_text(theme, line, true);
}

}  // namespace

// The counters are read one by one with relaxed loads while the search may be moving on, so a pair
// can stem from slightly different moments. That is enough for a display, but nothing should be
// decided from it.
DupesStage dupes_stage(const DupeProgress& p) {
    const Language lang = current_language();
    const std::uint64_t done = p.done.load(std::memory_order_relaxed);
    const std::uint64_t total = p.total.load(std::memory_order_relaxed);
    // A total of zero gives 0 instead of a division by zero, and a done count read ahead of its
    // total is held at 1.
    const auto ratio = [](std::uint64_t a, std::uint64_t b) { return b == 0 ? 0.0 : std::min(1.0, double(a) / double(b)); };
    switch (p.stage.load(std::memory_order_relaxed)) {
        case STAGE_LISTING:
            // Until the first file is done, the stage shows the total alone and no share, which
            // makes the bar run instead of fill.
            if (done == 0) return {tr_args(lang, "dupes.listing", {{"n", format_count(total)}}), std::nullopt};
            return {tr_args(lang, "dupes.reading", {{"done", format_count(done)}, {"total", format_count(total)}}),
                    ratio(done, total)};
        case STAGE_COMPARING:
            return {tr_args(lang, "dupes.comparing", {{"done", format_count(done)}, {"total", format_count(total)}}),
                    ratio(done, total)};
        // This stage measures bytes rather than files, so its text and share come from the other
        // pair of counters.
        case STAGE_VERIFYING: {
            const std::uint64_t bd = p.bytes_done.load(std::memory_order_relaxed);
            const std::uint64_t bt = p.bytes_total.load(std::memory_order_relaxed);
            return {tr_args(lang, "dupes.verifying", {{"done", format_size(bd)}, {"total", format_size(bt)}}),
                    ratio(bd, bt)};
        }
        default: return {tr(lang, "dupes.finishing"), std::nullopt};
    }
}

// `cancel_requested` is set on a click and never cleared here, so the caller must start it at
// false.
void dupes_progress_section(const DupesStage& stage, const std::string& title, const std::string& elapsed,
                            const GroupListLook& look, bool& cancel_requested) {
    const float ppp = look.ppp;
    const SideCard card = begin_side_card(ppp);
    side_section_header(title, elapsed, look.theme, ppp);
    space(6, ppp);
    // The stage row: a turning arc, then the stage.
    const float r = ImGui::GetFrameHeight() * 0.35f;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 centre(at.x + r + 2 * ppp, at.y + ImGui::GetFrameHeight() * 0.5f);
    // The arc's start angle grows by 6 radians a second, a little under one turn; the arc spans
    // 4.5 radians, and the gap makes the turning visible.
    const float turn = static_cast<float>(ImGui::GetTime()) * 6.0f;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PathArcTo(centre, r, turn, turn + 4.5f, 16);
    draw->PathStroke(to_imgui(ACCENT), 0, 2 * ppp);
    // The arc went straight to the draw list, so this item holds its place in the row and the text
    // lands beside it.
    ImGui::Dummy(ImVec2(2 * r + 8 * ppp, ImGui::GetFrameHeight()));
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(stage.text.c_str());
    space(6, ppp);
    ImGui::PushStyleColor(ImGuiCol_PlotHistogram, to_imgui(ACCENT));
    // Without a share the bar is drawn empty, as the background for the running block; the empty
    // overlay text keeps ImGui from printing a percentage.
    float value = stage.fraction ? static_cast<float>(std::clamp(*stage.fraction, 0.0, 1.0)) : 0.0f;
    ImGui::ProgressBar(value, ImVec2(-1, 6 * ppp), "");
    if (!stage.fraction) {
        // No known share: a block runs along the bar.
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        // The phase goes from 0 to 1 in 1.25 seconds. On a bar 200 wide the block is 50 wide and
        // its left edge runs from -50 to 200, so it enters and leaves completely; the clamps below
        // cut it to the bar.
        const float w = b.x - a.x, phase = std::fmod(static_cast<float>(ImGui::GetTime()) * 0.8f, 1.0f);
        const float x0 = a.x + phase * w * 1.25f - w * 0.25f;
        draw->AddRectFilled(ImVec2(std::max(x0, a.x), a.y), ImVec2(std::min(x0 + w * 0.25f, b.x), b.y), to_imgui(ACCENT),
                            3 * ppp);
    }
    ImGui::PopStyleColor();
    space(6, ppp);
    weak_text(look.theme, "  " + tr(current_language(), "dupes.read_note"), true);
    space(6, ppp);
    if (page_button("dupes_cancel", tr(current_language(), "scan.cancel"), ppp)) cancel_requested = true;
    end_side_card(card, look.theme, ppp);
}

const char* min_size_label(std::uint64_t min_size) {
    for (const SizeChoice& choice : MIN_SIZE_CHOICES)
        if (choice.bytes == min_size) return choice.label;
    return "1 MB";
}

// The values are changed in place and take effect in no search by themselves; the caller starts
// one when `search_again_requested` comes back true.
void dupes_options_section(const std::string& title, std::uint64_t& min_size, bool& include_packages,
                           bool can_search_again, const GroupListLook& look, bool& search_again_requested) {
    const float ppp = look.ppp;
    const SideCard card = begin_side_card(ppp);
    side_section_header(title, {}, look.theme, ppp);
    space(4, ppp);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(tr(current_language(), "dupes.min_size").c_str());
    ImGui::SameLine();
    if (begin_drop_down("##dupes_min", tr(current_language(), "dupes.min_size"), min_size_label(min_size), 100 * ppp)) {
        for (const SizeChoice& choice : MIN_SIZE_CHOICES) {
            const bool selected = choice.bytes == min_size;
            // A value that is not offered matches no entry, so it stays until an entry is clicked:
            // with 5 MB the box reads "1 MB", and clicking that entry stores 1'048'576.
            if (drop_down_entry(choice.label, selected) && !selected) min_size = choice.bytes;
        }
        end_drop_down();
    }
    space(2, ppp);
    tick_box("##dupes_packages", include_packages, tr(current_language(), "dupes.include_packages"), look.theme);
    if (can_search_again) {
        space(10, ppp);
        if (page_button("dupes_again", tr(current_language(), "dupes.search_again"), ppp)) search_again_requested = true;
    }
    end_side_card(card, look.theme, ppp);
}

// Returns empty effects when no scan is shown, the index is past the list, there is no outcome or
// the outcome belongs to another scan. The later steps index `scans` and read `state.outcome`
// relying on these tests.
DupesPanelEffects duplicates_panel(DupesState& state, CleanupState& cleanup, std::vector<ScanRecord>& scans,
                                   std::optional<std::size_t> current_scan, const GroupListLook& look,
                                   const RepaintHandle& repaint) {
    DupesPanelEffects effects;
    if (!current_scan || *current_scan >= scans.size() || !state.outcome ||
        scans[*current_scan].scan_id != state.searched_scan_id)
        return effects;
    const float ppp = look.ppp;
    // This must come before the figures, which are computed from the state, so that headline,
    // button count and rows agree within one frame.
    refresh_copy_states(state, &scans[*current_scan]);
    const DupesFigures figures = dupes_figures(state);

    headline(figures.reclaimable, look);
    summary(*state.outcome, figures, look.theme, ppp);
    bool queue_all = false;
    if (figures.queueable > 0) {
        space(6, ppp);
        // One queueing at a time: the button stays visible but dead while `pending_queue` is set.
        // The tooltip test needs its flag because ImGui otherwise reports a disabled item as not
        // hovered.
        ImGui::BeginDisabled(state.pending_queue.has_value());
        queue_all = page_button("dupes_queue_all",
                                tr(current_language(), "dupes.queue_all") + " (" + std::to_string(figures.queueable) + ")",
                                ppp, ButtonKind::Accent);
        ImGui::EndDisabled();
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
            ImGui::SetTooltip("%s", tr(current_language(), "dupes.queue_all_hint").c_str());
    }
    space(10, ppp);
    // What follows the list: its card's bottom margin, the space and the options card.
    const float list_height = std::max(ImGui::GetContentRegionAvail().y - 250 * ppp, 78 * ppp);

    // The list is drawn from `figures`, so its clicks are collected here and applied after the
    // card is closed; changing the state midway would leave the remaining rows out of step.
    GroupListRequests requests;
    const SideCard card = begin_side_card(ppp);
    side_section_header(tr(current_language(), "dupes.groups"), tr(current_language(), "dupes.keep_hint"), look.theme, ppp);
    space(4, ppp);
    ImGui::BeginChild("dupes_groups", ImVec2(0, list_height), false);
    duplicate_group_list(state, figures, &scans[*current_scan], look, requests);
    ImGui::EndChild();
    end_side_card(card, look.theme, ppp);

    if (requests.toggle_group) {
        // erase returns 0 for a closed group, which is then inserted, so one click toggles either
        // way.
        if (!state.expanded_groups.erase(*requests.toggle_group)) state.expanded_groups.insert(*requests.toggle_group);
    }
    if (requests.keep_click)
        effects.notice = keep_click(state, cleanup, scans, current_scan, requests.keep_click->first,
                                    requests.keep_click->second);
    effects.reveal_path = requests.reveal_path;
    // A group's own button and "Queue all" share one path: both just fill this list of group
    // indices.
    std::vector<std::size_t> groups;
    if (requests.queue_group) groups.push_back(*requests.queue_group);
    if (queue_all) groups.insert(groups.end(), figures.live_groups.begin(), figures.live_groups.end());
    if (!groups.empty()) {
        // The keep click above is handed the state and the cleanup queue to change, so the copy
        // states are refreshed before extras are picked. A refusal replaces any notice that click
        // left.
        refresh_copy_states(state, &scans[*current_scan]);
        if (auto refused = start_queue_extras(state, cleanup, scans[*current_scan], groups, repaint))
            effects.notice = std::move(refused);
    }
    return effects;
}

}  // namespace qf
