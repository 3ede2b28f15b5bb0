#include "ui/contrast.h"

#include <algorithm>
#include <cmath>

namespace qf {
namespace {

double linear(double channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(Color32 c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

// Premultiplied `fore` over opaque `back`.
Color32 over(Color32 fore, Color32 back) {
    const double keep = 1.0 - fore.a / 255.0;
    const auto mix = [keep](std::uint8_t f, std::uint8_t b) {
        return static_cast<std::uint8_t>(std::clamp(std::lround(f + b * keep), 0L, 255L));
    };
    return rgb(mix(fore.r, back.r), mix(fore.g, back.g), mix(fore.b, back.b));
}

}  // namespace

double contrast_ratio(Color32 fore, Color32 back) {
    const double a = luminance(over(fore, back)), b = luminance(back);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

std::vector<ContrastRow> contrast_table(const ThemeColors& t) {
    // The surfaces text and controls sit on: panels, cards, the deepest background, a hovered
    // row and a selected row (the selection at 35 % in a dark theme, 22 % in a light one).
    const Color32 hovered_row = over(at_opacity(t.widget_hovered, t.dark ? 90 : 70), t.panel_bg);
    const Color32 selected_row = over(at_opacity(t.selection, t.dark ? 35 : 22), t.panel_bg);
    struct Surface {
        const char* name;
        Color32 colour;
    };
    const Surface surfaces[] = {{"panel", t.panel_bg},        {"card", t.bg_faint},          {"background", t.bg_extreme},
                                {"hovered row", hovered_row}, {"selected row", selected_row}};
    std::vector<ContrastRow> rows;
    for (const Surface& s : surfaces) {
        const std::string on = std::string(" on ") + s.name;
        rows.push_back({"body text" + on, t.text, s.colour, 4.5});
        rows.push_back({"strong text" + on, t.text_strong, s.colour, 4.5});
        // Secondary lines: hints, shares in the lists, the chart's centre line, the cleanup
        // panel's hints, sizes.
        rows.push_back({"secondary text" + on, t.text_weak, s.colour, 4.5});
        rows.push_back({"focus ring" + on, t.focus_ring, s.colour, 3.0});
        rows.push_back({"tick box outline" + on, t.text_weak, s.colour, 3.0});
        rows.push_back({"ticked box" + on, t.tick_fill, s.colour, 3.0});
    }
    rows.push_back({"tick box outline on its own fill", t.text_weak, t.widget_inactive, 3.0});
    rows.push_back({"button label on a button", t.text, t.widget_inactive, 4.5});
    rows.push_back({"scrollbar handle on its track", t.scrollbar_grab, t.bg_faint, 3.0});
    rows.push_back({"scrollbar handle on a panel", t.scrollbar_grab, t.panel_bg, 3.0});
    rows.push_back({"white label on the accent", WHITE, ACCENT, 3.0});
    rows.push_back({"white tick on a ticked box", WHITE, t.tick_fill, 3.0});
    return rows;
}

}  // namespace qf
