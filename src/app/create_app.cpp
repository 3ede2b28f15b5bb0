#include "app/create_app.h"

#include <imgui.h>

#include <cstdio>
#include <system_error>

#include "app/app.h"
#include "app/app_save.h"
#include "app/app_update.h"
#include "app/argument_notice.h"
#include "app/command_line_folders.h"
#include "app/notice.h"
#include "app/scan_requests.h"
#include "core/display_path.h"
#include "core/disks.h"
#include "home/disk_list.h"
#include "home/home_requests.h"
#include "home/recent_folders.h"
#include "home/scan_jobs.h"
#include "platform/read_file.h"
#include "platform/unreadable_copy.h"
#include "settings/format.h"
#include "settings/persisted_writer.h"
#include "settings/persisted_reader.h"
#include "settings/system_language.h"
#include "settings/text_lookup.h"
#include "update/update_check_job.h"
#include "ui/side_panel_host.h"

namespace qf {

std::unique_ptr<App> create_app(CreateAppInput input) {
    auto app = std::make_unique<App>();
    app->repaint = std::move(input.repaint);
    app->ui.display_scale = input.display_scale;

    std::optional<std::string_view> stored = input.stored;
    bool stored_from_file = false;
    if (input.storage_path) {
        // A storage file that does not load is replaced by the first save; what it held is kept
        // beside it first, so a hand-edited typo costs no setting for good.
        auto loaded = load_storage(*input.storage_path);
        if (!loaded) {
            if (auto raw = read_whole_file(*input.storage_path))
                (void)keep_unreadable_copy(*input.storage_path, *raw);
        }
        app->storage = loaded ? std::move(*loaded) : empty_storage(*input.storage_path);
        if (const std::string* text = storage_get(*app->storage, STORAGE_KEY); text && !stored) {
            stored = *text;
            stored_from_file = true;
        }
        // Panel sizes (the side panel's width) are ImGui's own settings text.
        if (const std::string* ini = storage_get(*app->storage, IMGUI_SETTINGS_KEY)) {
            ImGui::LoadIniSettingsFromMemory(ini->data(), ini->size());
            app->ui.side_panel_points = stored_side_panel_width(*ini).value_or(0.0f);
        }
    }
    app->save_schedule = start_save_schedule(save_clock_now());
    LoadedPersisted loaded_record = load_persisted_keeping_unreadable(stored);
    if (loaded_record.unreadable_text && stored_from_file)
        (void)keep_unreadable_copy(*input.storage_path, *loaded_record.unreadable_text);
    Persisted persisted = std::move(loaded_record.record);
    app->settings = persisted.settings;
    app->update.last_update_check = persisted.last_update_check;
    app->update.dismissed_update_version = std::move(persisted.dismissed_update_version);
    app->fda_banner_dismissed = persisted.fda_banner_dismissed;

    // Fonts, theme and scale, as every later frame sets them; the size units stay as they
    // are and the language is the system's until the first frame.
    const bool binary_units = BINARY_UNITS.load(std::memory_order_relaxed);
    app_prepare_frame(*app);
    BINARY_UNITS.store(binary_units, std::memory_order_relaxed);
    CURRENT_LANGUAGE.store(Language(SYSTEM_LANGUAGE), std::memory_order_relaxed);

    // Neither the disks nor the stored folders are looked at here: a network mount that does
    // not answer would hold the window for seconds. The home screen shows the listing as
    // loading, and folders that no longer exist leave the list when the check answers.
    refresh_disk_list(app->home, app->repaint, 0.0);
    app->recent_folders = persisted.recent_folders;
    start_recent_check(app->home, app->repaint, persisted.recent_folders);

    start_update_check_if_due(app->update, app->settings, app->repaint, wall_now_secs());

    std::vector<std::filesystem::path> folders = existing_dir_args(input.args);
    if (!folders.empty()) {
        std::vector<ScanTarget> targets = collect_scan_targets(std::move(folders));
        std::string label;
        for (auto it = targets.rbegin(); it != targets.rend(); ++it) remember_recent_folder(app->recent_folders, it->root);
        for (const ScanTarget& target : targets) {
            if (!label.empty()) label += ", ";
            label += display_path(target.root);
        }
        start_scan(*app, std::move(targets), std::move(label), std::move(input.early_scans));
    }
    std::string problems;
    for (const std::string& problem : argument_problems(input.args)) {
        std::fprintf(stderr, "quenfarl: %s\n", problem.c_str());
        if (!problems.empty()) problems += ' ';
        problems += problem;
    }
    if (!problems.empty()) show_toast(*app, std::move(problems));
    return app;
}

}  // namespace qf
