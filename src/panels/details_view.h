// The details face of the side panel: title with badge, name and path; the size in large type;
// the share and counts; the action buttons; the Contents and Largest files cards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "panels/panel_context.h"
#include "panels/side_lists.h"
#include "ui/color32.h"

namespace qf {

struct ScanRecord;

// The badge colour of `focus`: the palette colour at its colour position, the accent for the root.
Color32 details_node_color(const PanelContext& c, std::uint32_t focus);

// The number and the unit of a size text, split at its first space.
std::pair<std::string, std::string> split_size_text(const std::string& size_text);

// The counts line ("12.3% of scan  ·  40 files · 3 folders"; no share for the root).
std::string details_counts_line(std::uint32_t focus, std::uint64_t focus_size, std::uint64_t root_size,
                                std::uint64_t files, std::uint64_t folders);

// Brings the contents cache to the focus, the generation, the lump setting, the palette and
// the focus's pose.
void refresh_contents_cache(PanelContext& c, const ScanRecord& record);

// Draws the details of the focus.
void details_view(PanelContext& c, const ScanRecord& record, PanelEffects& fx, ListActions& actions);

}  // namespace qf
