// What the rings page and the top bar read and write in one frame, built by the shell from the
// application record; and what they ask of the shell afterwards. The page changes its own view,
// the filter and the side panel's search directly; anything that reaches other records (the
// cleanup queue, a rescan, the settings, the desktop) comes back as an effect.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cleanup/cleanup_panel.h"
#include "settings/settings_enums.h"
#include "ui/panels.h"

namespace qf {

struct CleanupState;
struct DiskInfo;
struct Filter;
struct PanelsState;
struct RepaintHandle;
struct ScanRecord;
struct Settings;
struct UiState;
struct ViewState;

struct ChartContext {
    ViewState& view;
    const std::vector<ScanRecord>& scans;
    const std::vector<DiskInfo>& disks;  // the listed disks, for the centre disc's share
    const Settings& settings;
    Filter& filter;
    PanelsState& panels;  // the filter row's and the search box's state
    UiState& ui;
    const CleanupState& cleanup;
    const RepaintHandle& repaint;
    std::optional<std::string> rescan_name;  // the folder being rescanned, while one is
};

struct ChartEffects {
    bool undo = false;                             // take back the last cleanup step
    std::optional<std::uint32_t> rescan_node;      // rescan this folder of the shown scan
    std::optional<std::uint32_t> queue_node;       // queue this node of the shown scan
    std::optional<std::optional<std::string>> queue_verdict;  // its protection answer, when known
    CleanupPanelRequests cleanup_panel;            // what the cleanup panel over the chart asked
    std::optional<std::filesystem::path> reveal;   // show in the file manager
    std::optional<std::filesystem::path> open;     // open with its default application
    bool open_settings = false;
    std::optional<Theme> theme;                    // the top bar's light/dark button
    std::optional<Palette> palette;                // a row of the ring-colour popup
    std::optional<PanelRect> chart;                // where the chart was drawn (the notice box sits over it)
};

}  // namespace qf
