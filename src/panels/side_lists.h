// The side panel's lists: the section header, the Contents and Largest files sections of the
// details, and the search results. Rows report what the user did through `ListActions`, which
// the panel applies once it is drawn; a drag of a row carries the chart's payload.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/size_view.h"
#include "rings/ring_layout.h"
#include "ui/color32.h"

struct ImFont;

namespace qf {

struct QueueCoverage;
struct ScanRecord;
struct ThemeColors;
struct TreeNode;

struct ListActions {
    std::optional<std::uint32_t> hovered;
    std::optional<std::uint32_t> open;    // a folder row of the contents list was clicked
    std::optional<std::uint32_t> select;  // any other row was clicked
    std::optional<std::uint32_t> reveal;  // a row was right-clicked
    std::optional<std::uint32_t> drag;    // a drag started on a row
};

inline constexpr std::size_t CONTENTS_ROW_CAP = 300;

// What the lists read of the shown scan.
struct ListSource {
    const ScanRecord& record;  // tree, and the payload of a drag
    SizeView sizes;
    const QueueCoverage& coverage;
    std::optional<std::uint32_t> chart_selection;
    const ThemeColors& theme;
    float ppp = 1;
};

// The header row: the title upper-cased and small in the weak colour, an optional text on the right.
void side_section_header(std::string_view title, std::string_view right_text, const ThemeColors& theme, float ppp);

// The Contents height bound from the height available before the sections and the number of
// largest files shown.
float contents_height_bound(float available_points, std::size_t largest_count);

// Header, then the focus's entries as rows (at most 300, then "and {n} more") in a scroll area
// at most `max_height_px` high.
void contents_section(const ListSource& src, std::uint32_t focus, std::span<const RingEntry> entries,
                      std::span<const Color32> colors, float max_height_px, ListActions& actions);

// Header, then the largest files, each in the colour of the focus's branch that holds it.
void largest_files_section(const ListSource& src, std::uint32_t focus, std::span<const std::uint32_t> files,
                           std::span<const RingEntry> entries, std::span<const Color32> colors,
                           std::optional<Color32> files_color, ListActions& actions);

// The compact result rows of the search, only the visible ones drawn, their texts in `font`
// scaled to the rows' size: a font baked no larger than that size, so that thin strokes such as
// the underscore stay at least a pixel high.
void search_results_list(const ListSource& src, ImFont* font, std::span<const std::uint32_t> results,
                         std::uint64_t bar_reference, std::uint64_t share_reference, ListActions& actions);

// The colour of a largest file: its branch's entry colour, else the Files colour, else `fallback`.
Color32 branch_color(const std::vector<TreeNode>& nodes, std::uint32_t focus, std::uint32_t file,
                     std::span<const RingEntry> entries, std::span<const Color32> colors,
                     std::optional<Color32> files_color, Color32 fallback);

}  // namespace qf
