/*
 * Describes what the pointer is over in two stages. tooltip_lines turns a hover target into a list
 * of styled text lines without drawing anything, and draw_tip_lines puts such a list into the
 * current ImGui window. The drag label and the details title build their own lines and go through
 * the same drawing function, so a style looks alike in all of them. Names and paths pass through
 * screen_text before they become lines.
 */
#include "rings/rings_tooltip.h"

#include <imgui.h>

#include "core/tree.h"
#include "core/tree_query.h"
#include "rings/largest_children.h"
#include "settings/format.h"
#include "settings/node_label.h"
#include "settings/text_lookup.h"
#include "ui/color32.h"
#include "ui/screen_text.h"
#include "ui/theme.h"

namespace qf {

namespace {

constexpr std::string_view JOIN = "  \xC2\xB7  ";       // two spaces, middle dot, two spaces
constexpr std::string_view JOIN_SHORT = " \xC2\xB7 ";   // one space each side

// The exact name of the synthetic space a volume scan adds for purgeable space.
constexpr std::string_view PURGEABLE_NAME = "Purgeable space";

std::string label_of(const std::vector<TreeNode>& nodes, std::uint32_t node) {
    return screen_text(node_label(nodes, node));
}

// An index past the end of the view counts as size 0 instead of reading outside it.
std::uint64_t size_of(SizeView sizes, std::uint32_t node) {
    return node < sizes.size() ? sizes[node] : 0;
}

std::optional<std::string> path_text(const std::vector<TreeNode>& nodes, std::uint32_t node) {
    const auto path = node_path(nodes, node);
    if (!path) return std::nullopt;
    return screen_text(path->string());
}

// Adds a title and a line of shares for every kind of segment, then lines that depend on the kind.
// `s.parent` must be a valid node, as it supplies both the label and the size the first percentage
// is taken of.
void segment_lines(const ScanTree& tree, SizeView sizes, const RingSegment& s,
                   std::vector<TipLine>& out) {
    const auto& nodes = tree.nodes;
    std::string title;
    switch (s.kind) {
        case SegmentKind::Node: title = label_of(nodes, s.node); break;
        case SegmentKind::Files: title = tr_plural("scan.files", s.count); break;
        case SegmentKind::SmallItems: title = tr_plural("sunburst.small_items", s.count); break;
    }
    out.push_back({TipStyle::Strong, std::move(title)});
    std::string stats = format_size(s.size);
    stats += JOIN;
    stats += tr_args(current_language(), "tip.of_parent",
                     {{"pct", format_percent(s.size, size_of(sizes, s.parent))}, {"parent", label_of(nodes, s.parent)}});
    stats += JOIN;
    // Node 0 is the root, so its size is the total for the share of the scan.
    stats += tr_args(current_language(), "details.of_scan", {{"pct", format_percent(s.size, size_of(sizes, 0))}});
    out.push_back({TipStyle::Plain, std::move(stats)});

    // Both grouped kinds return before `s.node` is looked up, because the layout sets it to
    // NO_NODE for them.
    if (s.kind == SegmentKind::SmallItems) {
        out.push_back({TipStyle::SmallWeak, tr_current("tip.other")});
        return;
    }
    if (s.kind == SegmentKind::Files) {
        // Without subfolders the layout has merged the files only because the folder is not the
        // focus, so zooming in separates them; otherwise they were grouped by the lump threshold.
        // The hint differs accordingly.
        const bool no_folders = node_at(nodes, s.parent).folder_children == 0;
        out.push_back({TipStyle::SmallWeak, tr_current(no_folders ? "tip.files_zoom" : "tip.files_lumped")});
        return;
    }
    const TreeNode& n = node_at(nodes, s.node);
    switch (n.kind) {
        case NodeKind::Locations:
        case NodeKind::Folder: {
            std::string counts = tr_plural("scan.files", n.files);
            counts += JOIN_SHORT;
            counts += tr_plural("tip.subfolders", n.folder_children);
            out.push_back({TipStyle::Plain, std::move(counts)});
            std::vector<SizedNode> largest;
            // Asks for up to three children; `false` keeps "smaller files" entries and synthetic
            // space in the list.
            largest_children(nodes, sizes, s.node, 3, false, largest);
            // The separator belongs to the list, so a folder with nothing to show gets neither.
            if (!largest.empty()) out.push_back({TipStyle::Separator, {}});
            for (const SizedNode& c : largest)
                out.push_back({TipStyle::Small, format_size(c.size) + "  " + label_of(nodes, c.node)});
            out.push_back({TipStyle::SmallWeak, tr_current("tip.folder")});
            break;
        }
        case NodeKind::File:
        case NodeKind::Lump:
            // A node without a path simply adds no line.
            if (auto path = path_text(nodes, s.node)) out.push_back({TipStyle::Small, std::move(*path)});
            break;
        case NodeKind::Space:
            // The name is all that tells the two explanations apart, so it has to match exactly;
            // any other space node gets the second text.
            out.push_back({TipStyle::SmallWeak, tr_current(std::string_view(n.name) == PURGEABLE_NAME
                                                               ? "hidden.explain_purgeable"
                                                               : "hidden.explain_windows")});
            break;
    }
}

}  // namespace

// `hover.segment` is used as an index without a check, so the hover target has to come from the
// same segments that are passed in. Nothing under the pointer gives an empty list.
std::vector<TipLine> tooltip_lines(const ScanTree& tree, SizeView sizes,
                                   std::span<const RingSegment> segments, std::uint32_t layout_focus,
                                   const HoverTarget& hover) {
    std::vector<TipLine> out;
    const auto& nodes = tree.nodes;
    switch (hover.kind) {
        case HoverKind::Nothing: break;
        case HoverKind::Centre:
            out.push_back({TipStyle::Strong, label_of(nodes, layout_focus)});
            out.push_back({TipStyle::Plain, format_size(size_of(sizes, layout_focus))});
            // The hint for the centre appears only when there is a parent to go to; the root has
            // none.
            if (node_at(nodes, layout_focus).parent != NO_NODE)
                out.push_back({TipStyle::Weak, tr_current("tip.center")});
            break;
        case HoverKind::Segment: segment_lines(tree, sizes, segments[hover.segment], out); break;
        case HoverKind::Band: {
            const RingSegment& s = segments[hover.segment];
            // A band stands for one node inside a segment, so its percentage is taken of the
            // segment's size and not of the parent's.
            const std::uint64_t size = size_of(sizes, hover.node);
            out.push_back({TipStyle::SmallWeak, tr_current("tip.largest")});
            out.push_back({TipStyle::Strong, label_of(nodes, hover.node)});
            out.push_back({TipStyle::Plain, format_size(size) + std::string(JOIN) +
                                                tr_args(current_language(), "tip.of_segment",
                                                        {{"pct", format_percent(size, s.size)}})});
            if (auto path = path_text(nodes, hover.node)) out.push_back({TipStyle::SmallWeak, std::move(*path)});
            break;
        }
    }
    return out;
}

void draw_tip_lines(std::span<const TipLine> lines, const TipLook& fonts, float wrap_width) {
    const ThemeColors& roles = fonts.theme;
    // ImGui takes the wrap position relative to the window, so the cursor's x is added to the
    // width. A position of 0 wraps at the window's edge, which is what a width of 0 or less
    // selects.
    ImGui::PushTextWrapPos(wrap_width > 0.0f ? ImGui::GetCursorPosX() + wrap_width : 0.0f);
    for (const TipLine& line : lines) {
        if (line.style == TipStyle::Separator) {
            ImGui::Separator();
            continue;
        }
        const bool small = line.style == TipStyle::Small || line.style == TipStyle::SmallWeak;
        const bool weak = line.style == TipStyle::Weak || line.style == TipStyle::SmallWeak;
        // PushFont wants a non-const pointer, hence the cast. Without a small font the line keeps
        // the current one, and the PopFont below repeats this condition so that the stack stays
        // balanced.
        if (small && fonts.small) ImGui::PushFont(const_cast<ImFont*>(fonts.small));
        // Plain and Small lines keep the text colour already in force.
        const bool coloured = weak || line.style == TipStyle::Strong;
        if (coloured) ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(weak ? roles.text_weak : roles.text_strong));
        // Passing both ends prints the text as it is, so a percent sign in a file name is not read
        // as a format.
        ImGui::TextUnformatted(line.text.data(), line.text.data() + line.text.size());
        if (coloured) ImGui::PopStyleColor();
        if (small && fonts.small) ImGui::PopFont();
    }
    ImGui::PopTextWrapPos();
}

void rings_tooltip(const ScanTree& tree, SizeView sizes, std::span<const RingSegment> segments,
                   std::uint32_t layout_focus, const HoverTarget& hover, const TipLook& fonts, float ppp) {
    const std::vector<TipLine> lines = tooltip_lines(tree, sizes, segments, layout_focus, hover);
    draw_tip_lines(lines, fonts, TOOLTIP_MAX_WIDTH * ppp);
}

void drag_label_body(std::string_view text, const ThemeColors& theme) {
    const TipLine line{TipStyle::Strong, std::string(text)};
    // No fonts are handed over, so the label is drawn in whatever font is current; only the
    // theme's strong colour is used.
    draw_tip_lines({&line, 1}, {nullptr, nullptr, theme});
}

std::string drag_label_text(const ScanTree& tree, std::uint32_t node, SizeView total_sizes) {
    return label_of(tree.nodes, node) + std::string(JOIN) + format_size(size_of(total_sizes, node));
}

void details_title_block(const ScanTree& tree, std::uint32_t node, const std::optional<std::filesystem::path>& path,
                         const TipLook& fonts) {
    // Only the vertical gap is changed, to draw the path close under the title; the horizontal
    // spacing is kept.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 2.0f));
    // The title font is pushed here because draw_tip_lines switches fonts only for the small
    // styles, so a Strong line takes the one in force. It is popped before the path, which would
    // otherwise inherit it when no small font is set.
    if (fonts.title) ImGui::PushFont(const_cast<ImFont*>(fonts.title));
    const TipLine title{TipStyle::Strong, label_of(tree.nodes, node)};
    draw_tip_lines({&title, 1}, fonts, 0.0f);
    if (fonts.title) ImGui::PopFont();
    if (path) {
        const TipLine line{TipStyle::SmallWeak, screen_text(path->string())};
        draw_tip_lines({&line, 1}, fonts, 0.0f);
    }
    ImGui::PopStyleVar();
}

}  // namespace qf
