// The one record of the running program. The shell's own fields sit here; every subsystem
// adds one sub-record, declared in its own layer. Only the UI thread touches it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/dropped_items.h"
#include "app/font_rebuild.h"
#include "app/memory_release.h"
#include "app/save_schedule.h"
#include "app/theme_choice.h"
#include "cleanup/cleanup_state.h"
#include "dupes/dupes_state.h"
#include "core/filter.h"
#include "home/home_state.h"
#include "panels/panels_state.h"
#include "platform/clock.h"
#include "platform/repaint.h"
#include "app/rescan_view.h"
#include "platform/storage_file.h"
#include "platform/storage_writer.h"
#include "settings/settings.h"
#include "rings/view_state.h"
#include "ui/interface_zoom.h"
#include "ui/modal_stack.h"
#include "ui/ui_state.h"
#include "update/update_state.h"

namespace qf {

// How a notice looks: a warning has the warning sign and an amber frame; news that
// something went as asked (a rescan done) is plain.
enum class NoticeLook : std::uint8_t { Warning, Plain };

// The one transient notice.
struct Toast {
    std::string message;
    MonoTime set_at;
    NoticeLook look = NoticeLook::Warning;
};

struct ScriptBits {
    std::uint8_t seen = 0;     // scripts met in scanned names
    std::uint8_t applied = 0;  // scripts whose fonts are installed or being baked on a worker
};

struct App {
    // Made and unmade in app.cpp alone: inline, every file that makes an App would generate
    // the constructors and destructors of every sub-record's members again, which was most of
    // the build time of the files (tests above all) that make one. Never copied or moved.
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Kept between runs.
    Settings settings;
    std::vector<std::filesystem::path> recent_folders;  // absolute, most recent first
    bool fda_banner_dismissed = false;
    // (The last update check and the dismissed update version are kept in `update`.)
    std::optional<StorageFile> storage;  // none when no storage folder can be named
    StorageWriter storage_writer;        // writes the storage off the window's thread
    SaveSchedule save_schedule;

    // The shell.
    bool settings_open = false;
    std::optional<Toast> toast;
    std::optional<Theme> applied_theme;
    AppliedZoom applied_zoom;
    SystemThemeQuery system_theme;    // the desktop's light or dark, asked when `theme` becomes System
    ModalStack modals;                // the modal layers shown this frame
    ScriptBits script_bits;
    FontRebuild font_rebuild;  // fonts being baked on a worker (new names' glyphs, a new scale)
    std::optional<RescanView> rescan_view;  // the view of a scan being read again as a whole
    RepaintHandle repaint;  // handed to every worker; wakes the window
    MemoryRelease memory_release;
    std::vector<DropCheck> drop_checks;  // drops on the window being examined, oldest first

    // Sub-records.
    UiState ui;
    HomeState home;
    ViewState view;        // what the rings page shows and how it moves
    Filter filter;         // the chart filter, empty at start and never stored
    PanelsState panels;    // the side panel: search, details of the focus, hovered row
    CleanupState cleanup;  // queues, the move to the Trash, undo
    DupesFinder dupes;     // the duplicate search and its results
    UpdateState update;
};

}  // namespace qf
