// What the side panel and the filter toolbar read and write in one frame: their own state, the
// rings page's view, the open scans, the settings and our window layer. Built by the shell
// from the application record; the panel reports what only the shell can do as effects.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "panels/panels_state.h"

namespace qf {

struct ScanRecord;
struct Settings;
struct UiState;
struct ViewState;
struct RepaintHandle;

struct PanelContext {
    PanelsState& panels;
    ViewState& view;
    const std::vector<ScanRecord>& scans;
    const Settings& settings;
    UiState& ui;
    const RepaintHandle& repaint;  // handed to the panel's workers
    // "Find duplicates" is enabled once the duplicate finder is plugged in.
    bool duplicates_ready = false;
};

// What the panel asks of the shell after it is drawn.
struct PanelEffects {
    std::optional<std::filesystem::path> reveal;     // show in the file manager
    std::optional<std::filesystem::path> copy_path;  // put on the clipboard
    std::optional<std::uint32_t> dupes_request;      // find duplicates in this folder
};

// Trees up to this many nodes are walked inside the frame; larger ones on a worker.
inline constexpr std::size_t INLINE_WALK_NODES = 20'000;

}  // namespace qf
