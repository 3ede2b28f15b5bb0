/*
 * Lays the duplicate groups out as one flat list of equally high rows and draws the ones in view.
 * duplicate_group_list computes where each group's rows start, lets the ImGui clipper choose row
 * numbers, and maps each number back to a header, a copy or a footer. The row functions read the
 * state and record clicks in GroupListRequests, which the caller carries out after drawing; a drag
 * instead hands its payload to ImGui directly. The copy states and the figures must be up to date
 * and belong together, since the row counts come from the figures and the copies from the states.
 */
#include "dupes/group_list.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "core/drag_payload.h"
#include "core/unicode_text.h"
#include "dupes/copy_states.h"
#include "settings/format.h"
#include "settings/text_lookup.h"
#include "ui/button.h"
#include "ui/mark_box.h"
#include "ui/pressable.h"
#include "ui/screen_text.h"
#include "ui/theme.h"
#include "ui/widget_info.h"

namespace qf {
namespace {

// Every row of the list, headers, copies and footers alike, takes the height of a list row.
constexpr float LIST_ROW = ROW_HEIGHT;
// In points, scaled by ppp when drawn. A copy is painted 24 high inside its list row; its marker
// is centred 26 from the left edge, the left text starts 12 after that centre, the right text ends
// 20 before the right edge, and at least 10 stay free between the two.
constexpr float COPY_ROW = 24;
constexpr float MARKER_X = 26;
constexpr float TEXT_GAP = 12;
constexpr float RIGHT_GAP = 20;
constexpr float MIN_GAP = 10;
constexpr float LEFT_POINTS = 12.5f;
constexpr float RIGHT_POINTS = 11.5f;

constexpr Color32 QUEUED_HOVER{48, 14, 14, 56};
constexpr Color32 QUEUED_RING{176, 50, 50, 204};

std::string file_name_text(const std::filesystem::path& p) { return lossy_utf8(p.filename().native()); }

// The copy shown at `k` among the present copies of group `g`.
std::size_t kth_present_copy(const DupesState& state, std::size_t g, std::size_t k) {
    // `k` counts down on present copies alone, because && skips the decrement for a missing one.
    // With copies available, missing, queued and k = 1, the first lowers k to 0, the second is
    // passed over and index 2 is returned. The result n means there are too few present copies;
    // copy_row cannot index it, so the present count in the figures must match the states.
    const std::size_t n = state.outcome->groups[g].copies.size();
    for (std::size_t c = 0; c < n; ++c)
        if (copy_queue_state(state, g, c) != CopyQueueState::Missing && k-- == 0) return c;
    return n;
}

// What the extras of a group, meaning its copies other than the kept one, allow. The defaults are
// the answer for a group without any.
struct GroupFacts {
    bool all_extras_queued = true;
    bool can_queue = false;
};
// Missing copies change neither flag. A copy that is OnDiskOnly clears the first without setting
// the second: with one extra queued and one OnDiskOnly, the header is not marked as queued and the
// footer has no button.
GroupFacts group_facts(const DupesState& state, std::size_t g) {
    GroupFacts f;
    for (std::size_t c = 0; c < state.outcome->groups[g].copies.size(); ++c) {
        if (c == state.keep_choice[g]) continue;
        const CopyQueueState s = copy_queue_state(state, g, c);
        if (s == CopyQueueState::Available || s == CopyQueueState::OnDiskOnly) f.all_extras_queued = false;
        if (s == CopyQueueState::Available) f.can_queue = true;
    }
    return f;
}

// `present` is the number of copies still there, so the name's count can be lower than the number
// the search found.
void header_row(const DupesState& state, std::size_t g, std::size_t present, const DupesFigures& figures,
                const GroupListLook& look, GroupListRequests& requests) {
    const DuplicateGroup& group = state.outcome->groups[g];
    const std::uint64_t reclaim = group_reclaimable_bytes(state, g);
    const bool open = state.expanded_groups.contains(g);
    MarkBoxItem item;
    item.name = kept_copy_name(group) + "  \u00d7" + std::to_string(present);
    item.size = reclaim;
    // One scale is shared by the headers, so their sizes can be compared with each other across
    // groups.
    item.total = figures.reclaim_scale;
    item.color = at_factor(look.theme.text_weak, 0.7f);
    item.selected = open;
    item.is_folder = !open;  // a closed group shows the chevron that opens it
    item.queued = group_facts(state, g).all_extras_queued;
    const WidgetResponse r = mark_box(item, look.theme, look.ppp);
    if (r.hovered) {
        const std::string tip = tr_args(current_language(), "dupes.group_tip",
                                        {{"n", std::to_string(present)},
                                         {"size", format_size(group.size)},
                                         {"reclaim", format_size(reclaim)}});
        ImGui::SetTooltip("%s", tip.c_str());
    }
    // The click is only noted; opening the group here would change the row count while the clipper
    // is still walking the rows.
    if (r.clicked) requests.toggle_group = g;
}

// Starts the node drag payload on the row just drawn, for an extra copy that can be queued.
void offer_copy_drag(const DupesState& state, std::size_t g, std::size_t c, const ScanRecord* drag_scan) {
    // `copy_nodes` may be shorter than the groups or hold no node for a copy, so both indices and
    // the entry are tested before use. Without a node there is nothing to carry.
    if (!drag_scan || g >= state.copy_nodes.size() || c >= state.copy_nodes[g].size() || !state.copy_nodes[g][c])
        return;
    // ImGui ties the drag source to the last item submitted, so this has to run right after the
    // row's pressable and before any other item.
    if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceNoPreviewTooltip)) {
        const NodeDragPayload carried = node_drag_payload(*drag_scan, *state.copy_nodes[g][c]);
        // ImGui copies the payload's bytes, so a local variable is enough.
        ImGui::SetDragDropPayload(NODE_DRAG_PAYLOAD, &carried, sizeof carried, ImGuiCond_Once);
        ImGui::EndDragDropSource();
    }
}

// Draws a copy in two steps: a pressable takes the input for the full row, then the visible parts
// are painted over it through the draw list. The input comes first because its hover result
// decides the fill.
void copy_row(const DupesState& state, std::size_t g, std::size_t c, const ScanRecord* drag_scan,
              const GroupListLook& look, GroupListRequests& requests) {
    const DuplicateGroup& group = state.outcome->groups[g];
    const DuplicateCopy& copy = group.copies[c];
    const CopyQueueState s = copy_queue_state(state, g, c);
    const bool kept = c == state.keep_choice[g];
    const ThemeColors& theme = look.theme;
    const float ppp = look.ppp;

    const std::filesystem::path folder = copy.path.parent_path();
    std::string left = look.display_path ? look.display_path(folder) : folder.string();
    // The kept index is limited to the last copy, so a choice past the end still names a copy to
    // compare with.
    const std::filesystem::path& kept_path = group.copies[std::min(state.keep_choice[g], group.copies.size() - 1)].path;
    // The folder is usually enough to tell copies apart; the file name is added when it differs
    // from the kept copy's.
    if (copy.path.filename() != kept_path.filename()) left += "  \u00b7  " + file_name_text(copy.path);
    std::string right;
    // The order decides what is shown: the kept copy reads as kept whatever its queue state, and a
    // queued one says so instead of giving its size.
    if (kept) right = tr(current_language(), "dupes.keep");
    else if (s == CopyQueueState::Queued) right = tr(current_language(), "dupes.queued");
    else if (copy.reclaim_bytes != 0) right = format_size(copy.reclaim_bytes);
    else right = tr(current_language(), "dupes.frees_nothing");

    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    // The copy's index tells this row's "copy" id from its siblings'; the group's index is already
    // on the id stack.
    ImGui::PushID(static_cast<int>(c));
    const ImVec2 top = ImGui::GetCursorScreenPos();
    // A release after a drag past the threshold is a drag, never a click; Enter or Space keeps
    // this copy as a click does.
    PressOptions options;
    options.secondary = true;
    const WidgetResponse row = pressable(ImGui::GetID("copy"), width, LIST_ROW * ppp,
                                         WidgetInfo{WidgetRole::ListItem, s != CopyQueueState::OnDiskOnly, std::nullopt,
                                                    std::nullopt, screen_text(left) + ", " + screen_text(right)},
                                         options);
    // A row with the focus gets neither the hover fill nor the tooltip below.
    const bool hovered = row.hovered && !row.focused;
    if (row.clicked) requests.keep_click = std::pair{g, c};
    if (row.secondary_clicked) requests.reveal_path = copy.path;
    // The kept copy is never offered for dragging, nor is one that is queued or differs from the
    // scan.
    if (!kept && s == CopyQueueState::Available) offer_copy_drag(state, g, c, drag_scan);
    ImGui::PopID();

    // Painting: the row's 24 points, centred in its list row, on the pixel grid.
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // Edges and centres are rounded to whole pixels, and y1 is taken from the rounded y0, so every
    // copy is painted equally high wherever the list is scrolled.
    const float y0 = std::round(top.y + (LIST_ROW - COPY_ROW) * 0.5f * ppp);
    const float y1 = y0 + std::round(COPY_ROW * ppp);
    const float x0 = std::round(top.x), x1 = std::round(top.x + width);
    const bool queued = s == CopyQueueState::Queued;
    if (hovered) {
        const Color32 fill = queued ? QUEUED_HOVER : at_factor(theme.widget_hovered, theme.dark ? 0.9f : 0.7f);
        draw->AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), to_imgui(fill), 6 * ppp);
    }
    const ImVec2 centre(std::round(x0 + MARKER_X * ppp), std::round((y0 + y1) * 0.5f));
    const Color32 queued_text = theme.dark ? rgb(248, 135, 135) : rgb(180, 32, 32);
    if (kept) draw->AddCircleFilled(centre, 5.0f * ppp, to_imgui(ACCENT));
    else draw->AddCircle(centre, 4.5f * ppp, to_imgui(queued ? QUEUED_RING : theme.text_weak), 0, 1.2f * ppp);
    // Queued wins over faded for the left text. On the right the accent of the kept copy wins, and
    // a queued copy repeats its left colour.
    const Color32 left_colour = queued ? queued_text
                                       : (s == CopyQueueState::OnDiskOnly ? at_factor(theme.text, 0.55f) : theme.text);
    const Color32 right_colour = kept ? ACCENT : (queued ? left_colour : theme.text_weak);
    const ImFont* small = look.small_font ? look.small_font : ImGui::GetFont();
    const ImFont* body = look.body_font ? look.body_font : ImGui::GetFont();
    const float right_px = RIGHT_POINTS * ppp, left_px = LEFT_POINTS * ppp;
    const std::string right_text = screen_text(right);
    // The right text is measured first because the left one is fitted into what remains. At ppp 1,
    // with x0 = 0, a width of 300 and a right text of 40, right_x is 240 and left_x is 38, which
    // leaves 240 - 10 - 38 = 192 for the left text.
    const float right_w = small->CalcTextSizeA(right_px, FLT_MAX, 0, right_text.c_str()).x;
    const float right_x = std::round(x1 - RIGHT_GAP * ppp - right_w);
    draw->AddText(small, right_px, ImVec2(right_x, std::round(centre.y - right_px * 0.5f)), to_imgui(right_colour),
                  right_text.c_str());
    const float left_x = std::round(centre.x + TEXT_GAP * ppp);
    const std::string left_text = fit_screen_text(*body, left_px, left, std::max(right_x - MIN_GAP * ppp - left_x, 0.0f));
    draw->AddText(body, left_px, ImVec2(left_x, std::round(centre.y - left_px * 0.5f)), to_imgui(left_colour),
                  left_text.c_str());
    if (hovered) {
        const std::string tip = copy_hover_text(state, g, c);
        ImGui::SetTooltip("%s", tip.c_str());
    }
}

// The row takes its full height even when there is nothing to queue, because the row count
// reserves a footer for each open group.
void footer_row(const DupesState& state, std::size_t g, const GroupListLook& look, GroupListRequests& requests) {
    const float h = LIST_ROW * look.ppp;
    const ImVec2 start = ImGui::GetCursorPos();
    if (group_facts(state, g).can_queue) {
        ImGui::SetCursorPos(ImVec2(start.x + 34 * look.ppp, start.y + 2 * look.ppp));
        ImGui::PushID(static_cast<int>(g));
        // The small font is pushed before the label is measured, so that the button's width fits
        // the text as drawn. PushFont takes a non-const pointer, hence the cast.
        if (look.small_font) ImGui::PushFont(const_cast<ImFont*>(look.small_font));
        const std::string label = tr(current_language(), "dupes.queue_extras");
        if (button("queue_extras", label, ImVec2(button_size(label).x, h - 4 * look.ppp))) requests.queue_group = g;
        if (look.small_font) ImGui::PopFont();
        ImGui::PopID();
    }
    // The button moved the cursor, so it goes back to the start and one item of exactly the row's
    // height is laid out; otherwise the following rows would shift against the clipper's
    // positions.
    ImGui::SetCursorPos(start);
    ImGui::Dummy(ImVec2(1, h));
}

}  // namespace

// `g` and `c` must be valid indices and the outcome present; neither is tested here. Lines for
// other names, for a copy that frees nothing and for a changed one appear when they apply, and the
// hint on actions closes the text.
std::string copy_hover_text(const DupesState& state, std::size_t g, std::size_t c) {
    const DuplicateCopy& copy = state.outcome->groups[g].copies[c];
    const Language lang = current_language();
    // Line by line: the line breaks stay, control characters inside a name do not.
    std::string tip = screen_text(copy.path.native());
    tip += "\n" + tr_args(lang, "dupes.modified", {{"date", copy_date_text(copy.modified_secs)}});
    for (const auto& other : copy.other_names)
        tip += "\n" + tr_args(lang, "dupes.also_named", {{"path", screen_text(other.native())}});
    if (copy.reclaim_bytes == 0) tip += "\n" + tr(lang, "dupes.tip_hard_link");
    if (copy_queue_state(state, g, c) == CopyQueueState::OnDiskOnly) tip += "\n" + tr(lang, "dupes.tip_changed");
    tip += "\n" + tr(lang, "dupes.tip_actions");
    return tip;
}

void duplicate_group_list(const DupesState& state, const DupesFigures& figures, const ScanRecord* drag_scan,
                          const GroupListLook& look, GroupListRequests& requests) {
    if (!state.outcome) return;
    const ThemeColors& theme = look.theme;
    if (figures.live_groups.empty()) {
        ImGui::Dummy(ImVec2(1, 4 * look.ppp));
        ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(theme.text_weak));
        ImGui::TextUnformatted(("   " + tr(current_language(), "dupes.none")).c_str());
        ImGui::PopStyleColor();
        ImGui::Dummy(ImVec2(1, 4 * look.ppp));
        return;
    }
    // Rows of group i: its header, and when open its present copies and its footer. Every row
    // has one height, so the clipper names the rows in view and only those are composed.
    const std::size_t shown = std::min(figures.live_groups.size(), MOST_GROUPS_DRAWN);
    // starts[i] is the first row of group i, and the last entry is the total. An open group with 3
    // present copies followed by a closed one gives 0, 5, 6: header, three copies and footer, then
    // a single header.
    std::vector<std::size_t> starts(shown + 1, 0);
    for (std::size_t i = 0; i < shown; ++i) {
        const bool open = state.expanded_groups.contains(figures.live_groups[i]);
        starts[i + 1] = starts[i] + 1 + (open ? figures.present[i] + 1 : 0);
    }
    const bool more = figures.live_groups.size() > MOST_GROUPS_DRAWN;
    const std::size_t row_count = starts[shown] + (more ? 1 : 0);
    // Vertical spacing would add to each row's height and pull the rows away from where the
    // clipper, which is told a bare row height, expects them.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(row_count), LIST_ROW * look.ppp);
    while (clipper.Step()) {
        for (int r = clipper.DisplayStart; r < clipper.DisplayEnd; ++r) {
            const auto row = static_cast<std::size_t>(r);
            // The row after the last group exists only when groups were left out, and it tells how
            // many. Its text is drawn first, then the cursor returns so that the item taking the
            // row's height starts at the top.
            if (row >= starts[shown]) {
                const std::string text =
                    "   " + tr_plural("dupes.more_groups", figures.live_groups.size() - MOST_GROUPS_DRAWN);
                const ImVec2 at = ImGui::GetCursorPos();
                ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(theme.text_weak));
                ImGui::TextUnformatted(text.c_str());
                ImGui::PopStyleColor();
                ImGui::SetCursorPos(at);
                ImGui::Dummy(ImVec2(1, LIST_ROW * look.ppp));
                continue;
            }
            // The group is the last one starting at or before the row. With starts 0, 5, 6, row 4
            // finds the 5 and gives group 0 at offset 4, its footer; row 5 finds the 6 and gives
            // group 1 at offset 0, its header.
            const std::size_t i =
                static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), row) - starts.begin()) - 1;
            // `i` is the position among the live groups and indexes figures.present; `g` is the
            // group's index in the outcome and goes with the state. The two differ as soon as an
            // earlier group is no longer live.
            const std::size_t g = figures.live_groups[i];
            const std::size_t offset = row - starts[i];
            // The id comes from `g`, not from the row, so a widget keeps its identity when groups
            // above it open or close.
            ImGui::PushID(static_cast<int>(g));
            if (offset == 0)
                header_row(state, g, figures.present[i], figures, look, requests);
            else if (offset <= figures.present[i])
                copy_row(state, g, kth_present_copy(state, g, offset - 1), drag_scan, look, requests);
            else
                footer_row(state, g, look, requests);
            ImGui::PopID();
        }
    }
    clipper.End();
    ImGui::PopStyleVar();
}

}  // namespace qf
