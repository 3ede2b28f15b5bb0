// The scrolling list of the finder's groups card: one header row per live group and, for an
// open group, one row per present copy and a footer with its "Queue extra copies" button.
// It changes nothing: clicks, right clicks and drags come back as requests. Only the rows in
// view are composed and drawn (every row is one row height tall, so a list clipper finds them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "dupes/dupes_figures.h"
#include "dupes/dupes_state.h"
#include "ui/theme.h"

struct ImFont;

namespace qf {

struct ScanRecord;

inline constexpr std::size_t MOST_GROUPS_DRAWN = 500;

struct GroupListRequests {
    std::optional<std::size_t> toggle_group;
    std::optional<std::pair<std::size_t, std::size_t>> keep_click;
    std::optional<std::filesystem::path> reveal_path;
    std::optional<std::size_t> queue_group;
};

// What the list draws with besides the finder's state.
struct GroupListLook {
    float ppp = 1;                        // pixels per point
    const ImFont* small_font = nullptr;   // right texts (11.5 points)
    const ImFont* body_font = nullptr;    // left texts (drawn at 12.5 points)
    std::function<std::string(const std::filesystem::path&)> display_path;  // home shown as "~"
    ThemeColors theme = dark_theme();
};

// Draws the list inside the current scroll area. `drag_scan` is the shown scan when it is the
// searched one: a copy row dragged then carries the node drag payload of its copy in that scan
// (the same payload every list carries), else rows start no drag.
void duplicate_group_list(const DupesState& state, const DupesFigures& figures, const ScanRecord* drag_scan,
                          const GroupListLook& look, GroupListRequests& requests);

// The hover text of copy `c` of group `g`.
std::string copy_hover_text(const DupesState& state, std::size_t g, std::size_t c);

}  // namespace qf
