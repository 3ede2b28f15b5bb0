/*
 * Copies the saved fields out of App into one record, joins ImGui's settings text with the side
 * panel's, and passes both to the storage writer. save_when_due goes through the schedule;
 * app_save writes unconditionally and leaves the schedule untouched.
 */
#include "app/app_save.h"

#include <imgui.h>

#include <chrono>
#include <string>

#include "app/app.h"
#include "platform/storage_writer.h"
#include "settings/settings.h"
#include "ui/side_panel_host.h"

namespace qf {

Persisted persisted_of(const App& app) {
    Persisted record;
    record.settings = app.settings;
    record.recent_folders = app.recent_folders;
    record.last_update_check = app.update.last_update_check;
    record.dismissed_update_version = app.update.dismissed_update_version;
    record.fda_banner_dismissed = app.fda_banner_dismissed;
    return record;
}

void app_save(App& app) {
    if (!app.storage) return;
    // ImGui owns this buffer and reuses it, so the text is copied into a string of its own on the
    // next line.
    const char* imgui_settings = ImGui::SaveIniSettingsToMemory();
    const std::string settings_text =
        std::string(imgui_settings ? imgui_settings : "") + side_panel_settings(app.ui.side_panel_points);
    (void)save_persisted(*app.storage, app.storage_writer, persisted_of(app), settings_text);
}

double save_when_due(App& app, double now, bool closing) {
    if (save_due(app.save_schedule, now, closing)) {
        app_save(app);
        // Marked as saved whatever came of app_save, which returns no result.
        saved_at(app.save_schedule, now);
        if (closing) (void)wait_for_storage_writes(app.storage_writer, FINAL_SAVE_WAIT);
    }
    return seconds_until_save(app.save_schedule, now);
}

double save_clock_now() { return std::chrono::duration<double>(mono_now().time_since_epoch()).count(); }

}  // namespace qf
