// The one record of the running program. The shell's own fields sit here; every subsystem
// adds one sub-record, declared in its own layer. Only the UI thread touches it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cleanup/cleanup_state.h"
#include "core/filter.h"
#include "home/home_state.h"
#include "platform/clock.h"
#include "platform/repaint.h"
#include "settings/settings.h"
#include "rings/view_state.h"
#include "ui/ui_state.h"
#include "update/update_state.h"

namespace qf {

// The one transient notice.
struct Toast {
    std::string message;
    MonoTime set_at;
};

struct AppliedZoom {
    float pixels_per_point = 1.0f;  // native, before the zoom
    float zoom = 1.0f;
};

struct ScriptBits {
    std::uint8_t seen = 0;     // scripts met in scanned names
    std::uint8_t applied = 0;  // scripts whose fonts are installed
};

struct App {
    // Kept between runs.
    Settings settings;
    std::vector<std::filesystem::path> recent_folders;  // absolute, most recent first
    std::uint64_t last_update_check = 0;
    std::optional<std::string> dismissed_update_version;
    bool fda_banner_dismissed = false;

    // The shell.
    bool settings_open = false;
    std::optional<Toast> toast;
    std::optional<Theme> applied_theme;
    std::optional<AppliedZoom> applied_zoom;
    ScriptBits script_bits;
    RepaintHandle repaint;  // handed to every worker; wakes the window

    // Sub-records.
    UiState ui;
    HomeState home;
    ViewState view;        // what the rings page shows and how it moves
    Filter filter;         // the chart filter, empty at start and never stored
    CleanupState cleanup;  // queues, the move to the Trash, undo
    UpdateState update;
};

}  // namespace qf
