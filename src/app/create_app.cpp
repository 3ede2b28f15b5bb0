#include "app/create_app.h"

#include <imgui.h>

#include <system_error>

#include "app/app.h"
#include "app/app_save.h"
#include "app/app_update.h"
#include "app/display_path.h"
#include "core/disks.h"
#include "home/recent_folders.h"
#include "home/scan_jobs.h"
#include "settings/format.h"
#include "settings/persisted_writer.h"
#include "settings/persisted_reader.h"
#include "settings/system_language.h"
#include "settings/text_lookup.h"
#include "update/update_check_job.h"

namespace qf {

std::unique_ptr<App> create_app(CreateAppInput input) {
    auto app = std::make_unique<App>();
    app->repaint = std::move(input.repaint);
    app->ui.display_scale = input.display_scale;

    std::optional<std::string_view> stored = input.stored;
    if (input.storage_path) {
        // A storage file that does not load is replaced by the first save.
        app->storage = load_storage(*input.storage_path).value_or(empty_storage(*input.storage_path));
        if (const std::string* text = storage_get(*app->storage, STORAGE_KEY); text && !stored) stored = *text;
        // Panel sizes (the side panel's width) are ImGui's own settings text.
        if (const std::string* ini = storage_get(*app->storage, IMGUI_SETTINGS_KEY))
            ImGui::LoadIniSettingsFromMemory(ini->data(), ini->size());
    }
    app->save_schedule = start_save_schedule(save_clock_now());
    Persisted persisted = load_persisted(stored);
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

    app->home.disks = list_drives();

    for (std::filesystem::path& folder : persisted.recent_folders) {
        std::error_code ec;
        if (std::filesystem::is_directory(folder, ec)) app->recent_folders.push_back(std::move(folder));
    }

    start_update_check_if_due(app->update, app->settings, app->repaint, wall_now_secs());

    std::vector<std::filesystem::path> folders = existing_dir_args(input.args);
    if (!folders.empty()) {
        std::vector<ScanTarget> targets = collect_scan_targets(std::move(folders));
        std::string label;
        for (auto it = targets.rbegin(); it != targets.rend(); ++it) remember_recent_folder(*app, it->root);
        for (const ScanTarget& target : targets) {
            if (!label.empty()) label += ", ";
            label += display_path(target.root);
        }
        start_scan(*app, std::move(targets), std::move(label));
    }
    return app;
}

}  // namespace qf
