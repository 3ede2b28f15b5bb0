// The rings page's breadcrumb: the folders from the scan's root to the focus, the root and
// the last five shown, the ones between stood for by one ellipsis label.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qf {

struct ChartContext;

inline constexpr std::size_t BREADCRUMB_TAIL = 5;

// One shown entry of the path: its index, whether the ellipsis label for the hidden entries
// comes before it, and whether a separator does (every entry but the root).
struct CrumbSlot {
    std::size_t index = 0;
    bool ellipsis_before = false;
    bool separator_before = false;
    friend bool operator==(const CrumbSlot&, const CrumbSlot&) = default;
};

// The shown entries of a path of `length` nodes, root first.
std::vector<CrumbSlot> breadcrumb_slots(std::size_t length);

// Draws the breadcrumb of the current scan's focus on the current line (ending with SameLine);
// returns the node of a clicked crumb (the caller zooms to it after the row). Nothing without a current scan.
// Nothing is drawn right of `right_x` (pixels): a name that does not fit ends in "…", and the
// crumbs after it are left out.
std::optional<std::uint32_t> header_breadcrumb(const ChartContext& c, float right_x);

}  // namespace qf
