/*
 * Lays out list rows with Dear ImGui and turns what happens on them into node indices in
 * `ListActions`. Contents and largest files go through `mark_box`, while search results paint
 * their own compact rows. A row follows one order: submit the item, offer the drag, then report
 * its hits, because ImGui ties a drag source to the last submitted item. Nothing here navigates;
 * the caller acts on the indices after drawing, so the focus does not change between rows.
 */
#include "panels/side_lists.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/queue_coverage.h"
#include "core/scan_record.h"
#include "core/tree_query.h"
#include "core/unicode_text.h"
#include "panels/panel_text.h"
#include "core/drag_payload.h"
#include "settings/format.h"
#include "settings/node_label.h"
#include "settings/text_lookup.h"
#include "ui/fonts.h"
#include "ui/mark_box.h"
#include "ui/pressable.h"
#include "ui/screen_text.h"
#include "ui/small_icon.h"
#include "ui/theme.h"
#include "ui/widget_info.h"

namespace qf {
namespace {

constexpr float HEADER_POINTS = 11, SEARCH_ROW = 22, SEARCH_TEXT = 12.5f;

// Full Unicode mapping can change the length ("ß" becomes "SS"), so the result is a new string.
// The root locale keeps it independent of the system language: "i" becomes "I" even under Turkish
// settings.
std::string upper_full(std::string_view text) {
    icu::UnicodeString wide =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    wide.toUpper(icu::Locale::getRoot());
    std::string out;
    wide.toUTF8String(out);
    return out;
}

// Starts the chart's own drag payload on the row just drawn, for items that exist on disk.
void offer_drag(const ListSource& src, std::uint32_t node) {
    const std::vector<TreeNode>& nodes = src.record.tree->nodes;
    if (node >= nodes.size() || !node_path(nodes, node)) return;
    if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceNoPreviewTooltip)) {
        const NodeDragPayload carried = node_drag_payload(src.record, node);
        // ImGui copies the bytes, so the local may go away, but the struct must hold no owning
        // members. `ImGuiCond_Once` keeps the payload taken when the drag began.
        ImGui::SetDragDropPayload(NODE_DRAG_PAYLOAD, &carried, sizeof carried, ImGuiCond_Once);
        ImGui::EndDragDropSource();
    }
}

bool right_clicked(bool hovered) { return hovered && ImGui::IsMouseReleased(ImGuiMouseButton_Right); }

bool is_marked(const ListSource& src, std::uint32_t node) {
    return queued_in_effect(src.coverage, src.record.tree->nodes, node);
}

void weak_note(std::string_view text, const ThemeColors& theme, float ppp) {
    space_points(4, ppp);
    sized_label(ImGui::GetFont(), BODY_TEXT_POINTS, ppp, theme.text_weak, "   " + std::string(text));
    space_points(4, ppp);
}

// The rows' hits, reported the same way by every list.
void report(ListActions& actions, std::optional<std::uint32_t> target, const WidgetResponse& r, bool folder_opens) {
    // An empty target, as on the grouped files row, leaves its slot empty, so a hit on such a row
    // names no node.
    if (r.hovered) actions.hovered = target;
    // A click writes one of the two slots: a folder row in the contents opens, while the other
    // lists pass false and select.
    if (r.clicked) (folder_opens ? actions.open : actions.select) = target;
    if (right_clicked(r.hovered)) actions.reveal = target;
    if (r.dragging) actions.drag = target;
}

}  // namespace

// Paints straight into the draw list, which does not move the layout cursor; the closing `Dummy`
// reserves the row.
void side_section_header(std::string_view title, std::string_view right_text, const ThemeColors& theme, float ppp) {
    ImFont* font = ImGui::GetFont();
    const float px = HEADER_POINTS * ppp;
    const float row_h = ImGui::GetFrameHeight();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float y = std::round(at.y + (row_h - px) / 2);
    // Letter by letter, with 0.6 points between letters.
    const std::string upper = screen_text(upper_full(title));
    float x = at.x + 6 * ppp;
    for (std::size_t pos = 0; pos < upper.size();) {
        const std::size_t start = pos;
        next_code_point(upper, pos);
        // Each letter is rounded to a pixel only when drawn; `x` itself stays fractional, so
        // rounding errors do not add up along the title.
        draw->AddText(font, px, ImVec2(std::round(x), y), to_imgui(theme.text_weak), upper.data() + start,
                      upper.data() + pos);
        x += text_width_px(font, px, std::string_view(upper).substr(start, pos - start)) + 0.6f * ppp;
    }
    if (!right_text.empty()) {
        const std::string right = screen_text(right_text);
        const float w = text_width_px(font, px, right);
        draw->AddText(font, px, ImVec2(std::round(at.x + width - 6 * ppp - w), y),
                      to_imgui(at_factor(theme.text_weak, 0.8f)), right.data(), right.data() + right.size());
    }
    ImGui::Dummy(ImVec2(width, row_h));
}

// Reserves room for the largest files but keeps at least 58% of the height, less 40 points, for
// the contents. With 600 points and 10 files, h is 580 and l is 310, so 336.4 beats 270 and the
// bound is 296.4; with 3 files l is 121 and the bound is 419. The floor of 134 on h keeps the
// result at about 37.7 or more.
float contents_height_bound(float available_points, std::size_t largest_count) {
    const float h = std::max(available_points - 20, 134.0f);
    const float l = static_cast<float>(std::max<std::size_t>(largest_count, 1)) * 27 + 40;
    return std::max(h - l, 0.58f * h) - 40;
}

void contents_section(const ListSource& src, std::uint32_t focus, std::span<const RingEntry> entries,
                      std::span<const Color32> colors, float max_height_px, ListActions& actions) {
    const float ppp = src.ppp;
    const Language language = current_language();
    side_section_header(tr(language, "details.contents"), tr(language, "details.drag_to_clean"), src.theme, ppp);
    space_points(4, ppp);
    const std::vector<TreeNode>& nodes = src.record.tree->nodes;
    const std::uint64_t total = focus < src.sizes.size() ? src.sizes[focus] : 0;
    const std::size_t shown = std::min(entries.size(), CONTENTS_ROW_CAP);
    // The extra point is the item spacing pushed below. The clipper places rows by this fixed
    // pitch, so changing one without the other would shift them.
    const float row = (ROW_HEIGHT + 1) * ppp;
    const bool more = entries.size() > CONTENTS_ROW_CAP;
    const float content_h = entries.empty() ? ImGui::GetTextLineHeightWithSpacing() + 8 * ppp
                                            : static_cast<float>(shown) * row + (more ? ImGui::GetTextLineHeightWithSpacing() : 0);
    // A short list shrinks to its content and a long one scrolls; a bound below 27 points is
    // raised to 27.
    const float height = std::min(content_h, std::max(max_height_px, 27 * ppp));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 1 * ppp));
    if (ImGui::BeginChild("##contents", ImVec2(0, height), false)) {
        if (entries.empty()) weak_note(tr(language, "details.no_filter_matches"), src.theme, ppp);
        // The grouped files row has no node of its own, so it takes the mark state of the focus.
        const bool focus_marked = is_marked(src, focus);
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(shown), row);
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                const RingEntry& e = entries[static_cast<std::size_t>(i)];
                MarkBoxItem item;
                std::optional<std::uint32_t> target;
                if (e.kind == SegmentKind::Node) {
                    target = e.node;
                    item.name = node_label(nodes, e.node);
                    item.selected = src.chart_selection == e.node;
                    item.queued = is_marked(src, e.node);
                    item.is_folder = is_container(nodes[e.node].kind);
                } else {
                    item.name = tr_plural("scan.files", e.count, {{"n", format_count(e.count)}});
                    item.queued = focus_marked;
                }
                item.size = e.size;
                item.total = total;
                // Colours match entries by index; an entry past the end of `colors` gets the weak
                // text colour.
                item.color = static_cast<std::size_t>(i) < colors.size() ? colors[static_cast<std::size_t>(i)]
                                                                        : src.theme.text_weak;
                ImGui::PushID(i);
                const WidgetResponse r = mark_box(item, src.theme, ppp);
                // A grouped row has no single node to carry, so it offers no drag.
                if (target) offer_drag(src, *target);
                ImGui::PopID();
                report(actions, target, r, item.is_folder);
            }
        }
        // Comes after the clipper has finished, which leaves the cursor below the last row. With
        // 305 entries, 300 rows are followed by a note for 5.
        if (more)
            weak_note(tr_args(language, "details.and_more", {{"n", format_count(entries.size() - CONTENTS_ROW_CAP)}}),
                      src.theme, ppp);
    }
    // `EndChild` is due even when `BeginChild` returned false.
    ImGui::EndChild();
    ImGui::PopStyleVar();
}

// Climbs the parent links from the file until the parent is the focus. For a file at focus/a/b/f
// the walk stops at a, and the entry for a gives the colour. A file lying directly in the focus is
// its own branch. When the focus is not above the file, the walk ends at the root without a
// branch.
Color32 branch_color(const std::vector<TreeNode>& nodes, std::uint32_t focus, std::uint32_t file,
                     std::span<const RingEntry> entries, std::span<const Color32> colors,
                     std::optional<Color32> files_color, Color32 fallback) {
    // The child of the focus on the way down to the file.
    std::optional<std::uint32_t> branch;
    for (std::uint32_t n = file; n < nodes.size() && nodes[n].parent != NO_NODE; n = nodes[n].parent) {
        if (nodes[n].parent == focus) {
            branch = n;
            break;
        }
    }
    if (branch)
        for (std::size_t i = 0; i < entries.size() && i < colors.size(); ++i)
            if (entries[i].kind == SegmentKind::Node && entries[i].node == *branch) return colors[i];
    // Also reached when the branch has no node entry with a colour.
    return files_color.value_or(fallback);
}

void largest_files_section(const ListSource& src, std::uint32_t focus, std::span<const std::uint32_t> files,
                           std::span<const RingEntry> entries, std::span<const Color32> colors,
                           std::optional<Color32> files_color, ListActions& actions) {
    const float ppp = src.ppp;
    const Language language = current_language();
    side_section_header(tr(language, "details.largest_files"), "", src.theme, ppp);
    space_points(4, ppp);
    const std::vector<TreeNode>& nodes = src.record.tree->nodes;
    const std::uint64_t total = focus < src.sizes.size() ? src.sizes[focus] : 0;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 1 * ppp));
    // As tall as its rows, within what the panel has left above the card's bottom margin.
    const float rows_h = files.empty() ? ImGui::GetTextLineHeightWithSpacing() + 8 * ppp
                                       : static_cast<float>(files.size()) * (ROW_HEIGHT + 1) * ppp;
    // Measured after the header, so it covers only what is left. The box takes the smaller of rows
    // and room, but at least 27 points, and scrolls if the rows do not fit.
    const float room = ImGui::GetContentRegionAvail().y - 10 * ppp;
    if (ImGui::BeginChild("##largest", ImVec2(0, std::max(std::min(rows_h, room), 27 * ppp)), false)) {
        if (files.empty()) weak_note(tr(language, "details.no_files"), src.theme, ppp);
        for (std::size_t i = 0; i < files.size(); ++i) {
            const std::uint32_t file = files[i];
            if (file >= nodes.size()) continue;
            MarkBoxItem item;
            item.name = node_label(nodes, file);
            item.size = file < src.sizes.size() ? src.sizes[file] : 0;
            item.total = total;
            item.selected = src.chart_selection == file;
            item.queued = is_marked(src, file);
            item.color = branch_color(nodes, focus, file, entries, colors, files_color, src.theme.text_weak);
            ImGui::PushID(static_cast<int>(i));
            const WidgetResponse r = mark_box(item, src.theme, ppp);
            offer_drag(src, file);
            ImGui::PopID();
            if (r.hovered) {
                if (const auto path = node_path(nodes, file)) {
                    ImGui::BeginTooltip();
                    draw_plain_text(path->string());
                    ImGui::TextUnformatted(tr(language, "details.file_hint").c_str());
                    ImGui::EndTooltip();
                }
            }
            report(actions, file, r, false);
        }
    }
    ImGui::EndChild();
    ImGui::PopStyleVar();
}

// Two reference sizes are used: `bar_reference` scales the bar behind the row, `share_reference`
// the printed percentage. The rows must keep one height, as the clipper computes from it which
// indices are visible.
void search_results_list(const ListSource& src, ImFont* font, std::span<const std::uint32_t> results,
                         std::uint64_t bar_reference, std::uint64_t share_reference, ListActions& actions) {
    const float ppp = src.ppp;
    const ThemeColors& theme = src.theme;
    const std::vector<TreeNode>& nodes = src.record.tree->nodes;
    if (!font) font = ImGui::GetFont();
    const float px = SEARCH_TEXT * ppp;
    const float row_h = SEARCH_ROW * ppp;
    ImGuiListClipper clipper;
    // The pitch includes ImGui's own item spacing, since that gap follows each submitted row.
    clipper.Begin(static_cast<int>(results.size()), row_h + ImGui::GetStyle().ItemSpacing.y);
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const std::uint32_t node = results[static_cast<std::size_t>(i)];
            if (node >= nodes.size()) continue;
            const std::uint64_t size = node < src.sizes.size() ? src.sizes[node] : 0;
            const bool marked = is_marked(src, node);
            const bool selected = src.chart_selection == node;
            const std::string name = screen_text(node_label(nodes, node));
            // The rows share the label "##result"; the pushed index keeps their IDs distinct.
            ImGui::PushID(i);
            const ImVec2 p0 = ImGui::GetCursorScreenPos();
            const float width = std::max(1.0f, ImGui::GetContentRegionAvail().x);
            PressOptions options;
            options.secondary = true;
            // The row is one press target, submitted before anything is painted, so its hover
            // state can choose the colours below. The size joins the name in its description.
            const WidgetResponse r =
                pressable(ImGui::GetID("##result"), width, row_h,
                          {WidgetRole::ListItem, true, selected, std::nullopt, name + ", " + format_size(size)}, options);
            offer_drag(src, node);
            ImGui::PopID();
            // A row outside the visible area still reports its hits but skips text measuring and
            // painting.
            if (!ImGui::IsItemVisible()) {
                report(actions, node, r, false);
                continue;
            }
            const ImVec2 p1(p0.x + width, p0.y + row_h);
            const float cy = (p0.y + p1.y) / 2;
            ImDrawList* draw = ImGui::GetWindowDrawList();
            // Paint order matters: the highlight goes first, the share bar over it, then icon and
            // texts.
            if (r.hovered || selected)
                draw->AddRectFilled(p0, p1, to_imgui(marked ? Color32{62, 17, 17, 71} : theme.widget_hovered), 3 * ppp);
            // A zero reference gives no bar instead of a division by zero, and the cap keeps a
            // larger node within the row: 50 of 200 fills a quarter, 300 of 200 the full width.
            const double share = bar_reference == 0 ? 0.0 : std::min(1.0, double(size) / double(bar_reference));
            draw->AddRectFilled(ImVec2(p0.x, p0.y + 2 * ppp),
                                ImVec2(p0.x + static_cast<float>(share) * width, p1.y - 2 * ppp),
                                to_imgui(marked ? Color32{53, 15, 15, 61} : at_factor(theme.selection, 0.4f)),
                                3 * ppp);
            SmallIcon glyph = SmallIcon::Page;
            switch (nodes[node].kind) {
            case NodeKind::Locations:
            case NodeKind::Folder: glyph = SmallIcon::Folder; break;
            case NodeKind::File: glyph = SmallIcon::Page; break;
            case NodeKind::Lump: glyph = SmallIcon::TwoPages; break;
            case NodeKind::Space: glyph = SmallIcon::RingWithDot; break;
            }
            paint_small_icon(draw, p0.x + 11 * ppp, cy, glyph,
                             marked ? Color32{129, 52, 52, 140} : at_factor(theme.text, 0.7f), ppp);
            const std::string right = format_size(size) + "  " + format_percent(size, share_reference);
            const float right_w = text_width_px(font, px, right);
            const Color32 weak = marked ? at_factor(theme.text_weak, 0.55f) : theme.text_weak;
            draw->AddText(font, px, ImVec2(std::round(p1.x - 4 * ppp - right_w), std::round(cy - px / 2)),
                          to_imgui(weak), right.data(), right.data() + right.size());
            const float name_x = std::round(p0.x + 24 * ppp);
            // The `max` keeps the name's width from going negative in a narrow panel. At `ppp` 1,
            // a 200-pixel row starting at 0 with 60 pixels of right text clips at 130, so the name
            // has 106 pixels from 24.
            const float clip_x = std::max(name_x, p1.x - right_w - 10 * ppp);
            const Color32 name_color =
                marked ? (theme.dark ? Color32{136, 74, 74, 140} : Color32{99, 18, 18, 140}) : theme.text;
            const std::string shown = fit_screen_text(*font, px, node_label(nodes, node), clip_x - name_x);
            draw->AddText(font, px, ImVec2(name_x, std::round(cy - px / 2)), to_imgui(name_color), shown.data(),
                          shown.data() + shown.size());
            if (r.hovered) {
                if (const auto path = node_path(nodes, node)) {
                    ImGui::BeginTooltip();
                    draw_plain_text(path->string());
                    ImGui::EndTooltip();
                }
            }
            report(actions, node, r, false);
        }
    }
}

}  // namespace qf
