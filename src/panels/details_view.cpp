/*
 * Draws the details of the focused node from top to bottom: badge and title, size, counts,
 * actions, then the two list cards. Sizes come from the view's filtered sizes, so what is shown
 * follows the filter. Entries and colours for the cards are laid out once and kept in
 * `ContentsCache` until something in its key changes; `details_view` refreshes that cache before
 * it reads it. Clicks are not carried out here: they are written to `PanelEffects` and
 * `ListActions` for the caller. Layout is given in points and multiplied by `pixels_per_point`
 * where it meets Dear ImGui.
 */
#include "panels/details_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "core/scan_record.h"
#include "core/tree_query.h"
#include "panels/panel_jobs.h"
#include "panels/panel_text.h"
#include "rings/palette.h"
#include "rings/view_state.h"
#include "settings/format.h"
#include "settings/node_label.h"
#include "settings/settings.h"
#include "settings/text_lookup.h"
#include "ui/fonts.h"
#include "panels/side_card.h"
#include "ui/button.h"
#include "ui/screen_text.h"
#include "ui/theme.h"
#include "ui/ui_state.h"

namespace qf {
namespace {

// The filtered sizes may cover fewer nodes than the tree has; a node past their end counts as 0
// bytes.
std::uint64_t size_of(SizeView sizes, std::uint32_t node) {
    return node < sizes.size() ? sizes[node] : 0;
}

// Takes and returns points, rounded so that they land on a whole pixel: 10.3 points at 1.5 pixels
// per point is 15.45 pixels, which becomes 15 and so 10 points.
float snap(float v, float ppp) { return std::round(v * ppp) / ppp; }

void details_title_row(const PanelContext& c, Color32 color, const std::vector<TreeNode>& nodes, std::uint32_t focus,
                       const std::optional<std::filesystem::path>& path) {
    const float ppp = c.ui.pixels_per_point;
    const ThemeColors& theme = c.ui.theme;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float side = 34 * ppp;
    ImGui::Dummy(ImVec2(side, side));
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(at, ImVec2(at.x + side, at.y + side), to_imgui(at_factor(color, theme.dark ? 0.24f : 0.18f)),
                        9 * ppp);
    // Glyph edges in points, snapped to whole pixels.
    const float cx = at.x / ppp + 17, cy = at.y / ppp + 17 + 1.5f;
    // The glyph is a body 12 points high with a tab reaching 3 points above it. The extra 1.5
    // points in `cy` centre the two together: in the 34-point badge they span 9.5 to 24.5, whose
    // middle is 17.
    const float left = snap(cx - 8.5f, ppp), right = snap(cx + 8.5f, ppp);
    const float top = snap(cy - 6, ppp), bottom = snap(cy + 6, ppp);
    // The tab reaches 1 point below the top of the body, so the rounded corners of the two shapes
    // overlap without a gap.
    draw->AddRectFilled(ImVec2(left * ppp, snap(top - 3, ppp) * ppp), ImVec2(snap(left + 7, ppp) * ppp, snap(top + 1, ppp) * ppp),
                        to_imgui(color), 2 * ppp);
    draw->AddRectFilled(ImVec2(left * ppp, top * ppp), ImVec2(right * ppp, bottom * ppp), to_imgui(color), 3 * ppp);
    // Drawing on the draw list does not move the layout cursor, so the last item is still the
    // badge's `Dummy` and the text group lands beside it.
    ImGui::SameLine(0, 4 * ppp);
    ImGui::BeginGroup();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 2 * ppp));
    // Long names and paths end with "…" at the panel's edge.
    const float room = ImGui::GetContentRegionAvail().x;
    sized_label(c.ui.fonts.body, 17, ppp, theme.text_strong, screen_text(node_label(nodes, focus)), room);
    if (path) sized_label(c.ui.fonts.body, SMALL_TEXT_POINTS, ppp, theme.text_weak, screen_text(path->string()), room);
    ImGui::PopStyleVar();
    ImGui::EndGroup();
}

// A button of the actions row that wraps to the next line when it no longer fits.
bool action_button(const char* id, const std::string& label, float ppp, bool& first) {
    // The width is known before the button exists, which lets the row decide on wrapping first.
    // `SameLine` has to come before the measurement, since only then does the available width mean
    // the room to the right of the previous button. `first` is shared by the buttons of one row
    // and keeps the first from being joined to whatever was drawn above.
    const float width = button_size(label).x;
    if (!first) {
        ImGui::SameLine();
        if (ImGui::GetContentRegionAvail().x < width) ImGui::NewLine();
    }
    first = false;
    ButtonLook look;
    look.radius = 7 * ppp;
    return button(id, label, ImVec2(width, 26 * ppp), look);
}

void details_actions(const PanelContext& c, const std::filesystem::path& path, std::uint32_t focus,
                     PanelEffects& fx) {
    const float ppp = c.ui.pixels_per_point;
    const Language language = current_language();
    bool first = true;
    if (action_button("reveal", tr(language, "reveal.explorer"), ppp, first)) fx.reveal = path;
    if (action_button("copy", tr(language, "details.copy_path"), ppp, first)) fx.copy_path = path;
    // The duplicate search can be asked for only when `duplicates_ready` is set; the button stays
    // visible but greyed out, so the row keeps its layout.
    ImGui::BeginDisabled(!c.duplicates_ready);
    if (action_button("dupes", tr(language, "dupes.find"), ppp, first)) fx.dupes_request = focus;
    ImGui::EndDisabled();
    // `EndDisabled` adds no item, so this still asks about the duplicates button. The flag lets
    // the hint appear while the button is disabled too. The text goes through "%s" so that a
    // percent sign in a translation is not read as a format.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s", tr(language, "dupes.find_hint").c_str());
}

}  // namespace

Color32 details_node_color(const PanelContext& c, std::uint32_t focus) {
    // Node 0 is the root of the tree; it takes a fixed colour instead of one from the palette.
    if (focus == 0) return rgb(255, 77, 90);
    // Shifts the position by 0.58 and wraps it into 0 to 1: 0.7 becomes 1.28 and then 0.28. `fmod`
    // keeps the sign, so a position of -0.8 gives -0.22, which the next line lifts to 0.78.
    float p = std::fmod(node_color_position(c.view, c.scans, c.settings, focus) + 0.58f, 1.0f);
    if (p < 0) p += 1.0f;
    return palette_color(c.settings.palette, p);
}

// "1.5 GB" gives "1.5" and "GB". A text without a space goes whole into the number and leaves the
// unit empty.
std::pair<std::string, std::string> split_size_text(const std::string& size_text) {
    const std::size_t space = size_text.find(' ');
    if (space == std::string::npos) return {size_text, ""};
    return {size_text.substr(0, space), size_text.substr(space + 1)};
}

std::string details_counts_line(std::uint32_t focus, std::uint64_t focus_size, std::uint64_t root_size,
                                std::uint64_t files, std::uint64_t folders) {
    const std::string f = tr_plural("scan.files", files, {{"n", format_count(files)}});
    const std::string d = tr_plural("scan.folders_count", folders, {{"n", format_count(folders)}});
    std::string counts = f + " \xC2\xB7 " + d;
    if (focus == 0) return counts;
    const std::string share =
        tr_args(current_language(), "details.of_scan", {{"pct", format_percent(focus_size, root_size)}});
    return share + "  \xC2\xB7  " + counts;
}

// Rebuilds the entries and their colours unless every part of the key matches. The sizes
// themselves are not compared, so a change to the filtered sizes has to come with a new
// `filter_generation`, or the old layout stays. Any new input to the layout or the colours must be
// added both to the comparison and to the stored key.
void refresh_contents_cache(PanelContext& c, const ScanRecord& record) {
    ContentsCache& cc = c.panels.contents;
    const std::vector<TreeNode>& nodes = record.tree->nodes;
    const SizeView sizes = c.view.filtered_sizes;
    const std::uint32_t focus = c.view.focus;
    const ViewPose pose = view_target(c.view, c.scans, c.settings, focus);
    const auto depth = static_cast<std::uint32_t>(pose.depth);
    const auto palette = static_cast<std::uint8_t>(c.settings.palette);
    if (cc.valid && cc.scan_id == record.scan_id && cc.generation == c.view.filter_generation && cc.focus == focus &&
        cc.lump == c.settings.lump_files_over_dirs && cc.palette == palette && cc.color_position == pose.color_pos &&
        cc.depth == depth)
        return;
    cc = ContentsCache{true, record.scan_id, c.view.filter_generation, focus, c.settings.lump_files_over_dirs,
                       palette, pose.color_pos, depth, {}, {}, std::nullopt};
    cc.entries = layout_children(nodes, sizes, focus, c.settings.lump_files_over_dirs);
    // At least 1, so that a focus whose filtered size is 0 does not divide by zero.
    const double whole = static_cast<double>(std::max<std::uint64_t>(size_of(sizes, focus), 1));
    double before = 0;
    cc.colors.reserve(cc.entries.size());
    // Each entry's span is its share of the focus, laid end to end: sizes 30, 50 and 20 of 100
    // give 0 to 0.3, 0.3 to 0.8 and 0.8 to 1. The sum runs in double and is narrowed only per
    // entry, so float rounding does not build up. `colors` stays parallel to `entries`, index by
    // index.
    for (const RingEntry& e : cc.entries) {
        const auto start = static_cast<float>(before / whole);
        before += static_cast<double>(e.size);
        const auto end = static_cast<float>(before / whole);
        const Color32 color = node_color(nodes, c.settings.palette, pose.depth, pose.color_pos, e.kind, e.node, start, end);
        cc.colors.push_back(color);
        if (e.kind == SegmentKind::Files) cc.files_color = color;
    }
}

void details_view(PanelContext& c, const ScanRecord& record, PanelEffects& fx, ListActions& actions) {
    const float ppp = c.ui.pixels_per_point;
    const ThemeColors& theme = c.ui.theme;
    const std::vector<TreeNode>& nodes = record.tree->nodes;
    const SizeView sizes = c.view.filtered_sizes;
    // A focus past the end of the tree falls back to the last node. The tree must hold at least
    // one node, since the subtraction is unsigned.
    const std::uint32_t focus = std::min<std::uint32_t>(c.view.focus, static_cast<std::uint32_t>(nodes.size() - 1));
    const std::optional<std::filesystem::path> path = node_path(nodes, focus);

    space_points(10, ppp);
    details_title_row(c, details_node_color(c, focus), nodes, focus, path);
    space_points(8, ppp);

    // The size in large type: the number at 28 points, the unit at 15, on one baseline.
    const auto [number, unit] = split_size_text(format_size(size_of(sizes, focus)));
    ImFont* font = c.ui.fonts.body ? c.ui.fonts.body : ImGui::GetFont();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float big = FIGURE_TEXT_POINTS * ppp, small = 15 * ppp;
    ImFont* figure = figure_font(c.ui.fonts, FIGURE_TEXT_POINTS, font);
    const float number_w = text_width_px(figure, big, number);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddText(figure, big, at, to_imgui(theme.text_strong), number.data(), number.data() + number.size());
    // Text is placed by its top edge, so the smaller unit is moved down by the difference of the
    // two sizes: 28 and 15 points give 13.
    const ImVec2 unit_at(at.x + number_w + 5 * ppp, at.y + big - small);
    draw->AddText(font, small, unit_at, to_imgui(theme.text_weak), unit.data(), unit.data() + unit.size());
    // The two texts were only painted; this reserves their area, so the counts line starts below
    // them.
    ImGui::Dummy(ImVec2(number_w + 5 * ppp + text_width_px(font, small, unit), big));

    // The cached details count only for this focus and filter generation. Otherwise the counts
    // come from the node's own fields, and the largest files from the tree's top row further down,
    // so the panel has something to show meanwhile.
    const bool valid = details_cache_valid(c.panels, focus, c.view.filter_generation);
    const std::uint64_t files = valid ? c.panels.details_cache->file_count : nodes[focus].files;
    const std::uint64_t folders = valid ? c.panels.details_cache->folder_count : nodes[focus].folder_children;
    sized_label(font, BODY_TEXT_POINTS, ppp, theme.text_weak,
                details_counts_line(focus, size_of(sizes, focus), size_of(sizes, 0), files, folders));

    if (path) {
        space_points(6, ppp);
        details_actions(c, *path, focus, fx);
    }
    space_points(12, ppp);

    refresh_contents_cache(c, record);
    const ContentsCache& cc = c.panels.contents;
    std::vector<std::uint32_t> largest;
    if (valid) {
        largest = c.panels.details_cache->top_files;
    } else {
        // The row is taken from the tree, not from the filter, so empty slots and files whose
        // filtered size is 0 are left out here.
        const TopRow row = top_files_of(*record.tree, focus);
        for (std::size_t i = 0; i < row.count; ++i)
            if (row.slots[i] != NO_NODE && size_of(sizes, row.slots[i]) > 0) largest.push_back(row.slots[i]);
    }

    const ListSource src{record, sizes, c.view.queue_coverage, c.view.chart_selection, theme, ppp};
    // The bound is worked out in points and turned back into pixels. It depends on the number of
    // largest files, so `largest` has to be complete by now.
    const float available = ImGui::GetContentRegionAvail().y / ppp;
    const float bound = contents_height_bound(available, largest.size()) * ppp;
    const SideCard contents = begin_side_card(ppp);
    contents_section(src, focus, cc.entries, cc.colors, bound, actions);
    end_side_card(contents, theme, ppp);
    space_points(10, ppp);
    const SideCard files_card = begin_side_card(ppp);
    largest_files_section(src, focus, largest, cc.entries, cc.colors, cc.files_color, actions);
    end_side_card(files_card, theme, ppp);
}

}  // namespace qf
