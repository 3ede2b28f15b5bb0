// The row above the chart: the chart filter on the left (categories, age, minimum size, clear,
// and how much of the scan it still shows), the name search on the right (box, clear button,
// and a spinner while a folder rescan runs). It edits the filter and the query in place; the
// caller compares the filter before and after and marks the sizes stale.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/category.h"
#include "core/filter.h"
#include "panels/panel_context.h"

namespace qf {

struct ScanRecord;
struct ViewState;

inline constexpr std::array<Category, CATEGORY_COUNT> CATEGORY_MENU_ORDER = {
    Category::Video, Category::Audio, Category::Images, Category::Documents,
    Category::Archives, Category::Apps, Category::Code, Category::Other};

struct MinSizeChoice {
    std::uint64_t bytes;
    const char* label;  // a text key when it starts with "filter.", else shown as written
};
inline constexpr std::array<MinSizeChoice, 5> MIN_SIZE_CHOICES = {{
    {0, "filter.any_size"},
    {1'000'000, "\xE2\x89\xA5 1 MB"},
    {10'000'000, "\xE2\x89\xA5 10 MB"},
    {100'000'000, "\xE2\x89\xA5 100 MB"},
    {1'000'000'000, "\xE2\x89\xA5 1 GB"},
}};

// "All types", one or two names joined by ", ", or the first two and " +n".
std::string filter_button_label(const std::unordered_set<Category>& categories);

// The face of the size list: the matching choice's label, else "Custom".
std::string min_size_label(std::uint64_t min_size);

// "showing {shown} of {total}" for the shown scan's root, when a scan with sizes is shown.
std::optional<std::string> filter_showing_line(const ViewState& view, const std::vector<ScanRecord>& scans);

// True when the filter differs in minimum size, set size, membership or age.
bool filter_changed(const Filter& before, const Filter& after);

// The toolbar's contents in a row the caller opened. `rescan_name`: the folder a running
// rescan reads, if any.
void filter_bar(PanelContext& c, Filter& filter, const std::optional<std::string>& rescan_name, double now);

}  // namespace qf
