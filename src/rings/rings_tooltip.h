// What the chart's tooltip says about the centre disc, a segment or a band item; the label
// that follows a dragged segment; the title block of the details panel. The content is built
// as lines first, so it is the same whether drawn or inspected.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/size_view.h"
#include "rings/ring_layout.h"
#include "rings/sunburst_geometry.h"
#include "ui/theme.h"

struct ImFont;

namespace qf {

struct ScanTree;

enum class TipStyle : std::uint8_t {
    Strong,     // emphasised, normal size
    Plain,      // the default label style
    Weak,       // dimmed
    Small,      // the small text style
    SmallWeak,  // small and dimmed
    Separator,  // a horizontal line; no text
};

struct TipLine {
    TipStyle style = TipStyle::Plain;
    std::string text;  // already safe for the screen
    friend bool operator==(const TipLine&, const TipLine&) = default;
};

// The tooltip's content area is at most this many points wide; longer lines wrap.
inline constexpr float TOOLTIP_MAX_WIDTH = 320.0f;

// The lines of the tooltip for `hover` (not Nothing) over the layout `segments` built for
// `layout_focus`, with the filtered `sizes`.
std::vector<TipLine> tooltip_lines(const ScanTree& tree, SizeView sizes,
                                   std::span<const RingSegment> segments, std::uint32_t layout_focus,
                                   const HoverTarget& hover);

// The fonts of the texts; null means ImGui's current font.
struct TipLook {
    const ImFont* small = nullptr;  // the small text style
    const ImFont* title = nullptr;  // the details panel's 17-point title
    ThemeColors theme = dark_theme();
};

// Draws `lines` into the current window, wrapped `wrap_width` from the cursor (at the
// window's edge when it is 0 or less).
void draw_tip_lines(std::span<const TipLine> lines, const TipLook& fonts, float wrap_width = TOOLTIP_MAX_WIDTH);

// The tooltip's content: tooltip_lines drawn. The rings view opens the floating area and
// calls this only when the hover target is not Nothing.
void rings_tooltip(const ScanTree& tree, SizeView sizes, std::span<const RingSegment> segments,
                   std::uint32_t layout_focus, const HoverTarget& hover, const TipLook& fonts, float ppp = 1.0f);

// The floating label of a drag: one strong line of `text`.
void drag_label_body(std::string_view text, const ThemeColors& theme);

// The text the rings view passes to drag_label_body: the node's label, "  ·  ", its size.
std::string drag_label_text(const ScanTree& tree, std::uint32_t node, SizeView total_sizes);

// The title block of the details panel: the node's label in the title font, then the path,
// small and dimmed, when there is one.
void details_title_block(const ScanTree& tree, std::uint32_t node, const std::optional<std::filesystem::path>& path,
                         const TipLook& fonts);

}  // namespace qf
